/*
 * Changes zone files in a temporary folder and checks when SystemEvents emits timeZoneChanged for
 * them. Each zone test prepares the folder, passes it with the file list to create(), makes a
 * change and runs the event loop until the signal is due. Two tests also read from /proc which
 * inodes the process watches through inotify, so they see what is watched and not only what is
 * reported. TZ belongs to the whole process and a test may leave it in another zone, so init()
 * sets it back each time.
 */
#include "platform/SystemEvents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Zone names are appended directly, so the slash at the end is needed. QFile::link() succeeds even
// when the target is missing, so a machine without this database is not noticed at the link
// itself.
const QString zoneinfo = QStringLiteral("/usr/share/zoneinfo/");

// What the C library and Qt think the local offset is in mid-January.
int januaryOffset()
{
    // January is outside summer time in both zones used with it: Berlin gives 3600 and Seoul 9 *
    // 3600 = 32400 on whatever day the tests run.
    return QDateTime(QDate(2025, 1, 15), QTime(12, 0)).offsetFromUtc();
}

void setZone(const char* zone)
{
    qputenv("TZ", zone);
    // Setting the variable alone does not make the C library drop the zone it has already read.
    tzset();
}

} // namespace

class TestSystemEvents : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row too, so the Seoul zone of one row cannot spoil the Berlin baseline
    // of the next.
    void init() { setZone("Europe/Berlin"); }
    void cleanupTestCase() { setZone("Europe/Berlin"); }

    void zoneChangeInTheWatchedFolder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reported");
        QTest::newRow("localtime link replaced") << QStringLiteral("link") << true;
        QTest::newRow("timezone rewritten in place") << QStringLiteral("timezone") << true;
        QTest::newRow("unrelated file in the folder") << QStringLiteral("unrelated") << false;
    }

    void zoneChangeInTheWatchedFolder()
    {
        QFETCH(QString, change);
        QFETCH(bool, reported);
        QTemporaryDir etc;
        const QString localtime = etc.filePath(QStringLiteral("localtime"));
        const QString zoneFile = etc.filePath(QStringLiteral("timezone"));
        QVERIFY(QFile::link(zoneinfo + QStringLiteral("Europe/Berlin"), localtime));
        writeFile(zoneFile, "Europe/Berlin\n");

        const auto events = SystemEvents::create({etc.path(), {localtime, zoneFile}, false});
        QList<int> offsetsSeen;
        // The offset is taken inside the slot because the moment counts: read after the wait, it
        // would not show what a listener sees when the signal arrives.
        connect(events.get(), &SystemEvents::timeZoneChanged, this,
                [&] { offsetsSeen << januaryOffset(); });
        QCOMPARE(januaryOffset(), 3600);

        if (change == u"link") {
            // How timedated and `ln -sf` do it: a new link renamed over the old one.
            setZone("Asia/Seoul");
            const QString fresh = etc.filePath(QStringLiteral(".localtime.new"));
            QVERIFY(QFile::link(zoneinfo + QStringLiteral("Asia/Seoul"), fresh));
            // ::rename() replaces an existing name in one step, while QFile::rename() refuses when
            // the target exists. Both names are in one folder, so the move stays on one file
            // system.
            QCOMPARE(::rename(QFile::encodeName(fresh).constData(),
                              QFile::encodeName(localtime).constData()),
                     0);
        } else if (change == u"timezone") {
            setZone("Asia/Seoul");
            writeFile(zoneFile, "Asia/Seoul\n");
        } else {
            writeFile(etc.filePath(QStringLiteral("hosts")), "127.0.0.1 localhost\n");
        }

        if (reported) {
            QTRY_COMPARE(offsetsSeen.size(), 1);
            // Local times are computed in the new zone by the time the signal arrives.
            QCOMPARE(offsetsSeen.first(), 9 * 3600);
        }
        // Fixed on purpose: a change is reported once at most.
        QTest::qWait(300);
        QCOMPARE(offsetsSeen.size(), reported ? 1 : 0);
    }

    // The folder changes all day for other files; watching it would wake the app for each.
    void onlyTheZoneFilesAreWatched()
    {
        QTemporaryDir etc;
        const QString localtime = etc.filePath(QStringLiteral("localtime"));
        const QString zoneFile = etc.filePath(QStringLiteral("timezone"));
        QVERIFY(QFile::link(zoneinfo + QStringLiteral("Europe/Berlin"), localtime));
        writeFile(zoneFile, "Europe/Berlin\n");
        const auto before = watchedInodes();
        const auto events = SystemEvents::create({etc.path(), {localtime, zoneFile}, false});
        const auto watched = watchedInodes() - before;
        QVERIFY(!watched.contains(inodeOf(etc.path(), false)));
        QVERIFY(watched.contains(inodeOf(localtime, false)));
        // Both inodes count: the link's own for when it is replaced, and the one it points to for
        // a change to the zone data.
        QVERIFY(watched.contains(inodeOf(localtime, true)));
        QVERIFY(watched.contains(inodeOf(zoneFile, true)));
    }

    // Without the zone link the folder is watched for it to appear, and once it is there, no
    // longer.
    void aMissingZoneLinkIsSeenWhenItAppears()
    {
        QTemporaryDir etc;
        const QString localtime = etc.filePath(QStringLiteral("localtime"));
        const auto before = watchedInodes();
        const auto events = SystemEvents::create({etc.path(), {localtime}, false});
        QSignalSpy spy(events.get(), &SystemEvents::timeZoneChanged);
        QVERIFY((watchedInodes() - before).contains(inodeOf(etc.path(), false)));
        writeFile(etc.filePath(QStringLiteral("group.1234")), "x\n");
        QVERIFY(QFile::link(zoneinfo + QStringLiteral("Asia/Seoul"), localtime));
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(!(watchedInodes() - before).contains(inodeOf(etc.path(), false)));
    }

    void zoneChangeAfterAnEarlierOneIsSeenToo()
    {
        QTemporaryDir etc;
        const QString localtime = etc.filePath(QStringLiteral("localtime"));
        QVERIFY(QFile::link(zoneinfo + QStringLiteral("Europe/Berlin"), localtime));
        const auto events = SystemEvents::create({etc.path(), {localtime}, false});
        QSignalSpy spy(events.get(), &SystemEvents::timeZoneChanged);
        for (const char* zone : {"Asia/Seoul", "America/New_York"}) {
            QVERIFY(QFile::remove(localtime));
            QVERIFY(QFile::link(zoneinfo + QLatin1String(zone), localtime));
            // Removing and linking again are two changes and may give more than one report, so at
            // least one is asked for and the rest are cleared. The second zone shows that watching
            // goes on with the new link.
            QTRY_VERIFY(spy.count() >= 1);
            // Late reports of this change arrive before the next one is counted.
            QTest::qWait(100);
            spy.clear();
        }
    }

    void missingSystemServicesAreSilent()
    {
        // Containers and CI have no system bus or logind; nothing may reach the terminal.
        static QStringList messages;
        messages.clear();
        const auto previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
        QTemporaryFile captured;
        QVERIFY(captured.open());
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        dup2(captured.handle(), STDERR_FILENO);
        {
            const auto events = SystemEvents::create();
            // Fixed on purpose: a start that finds everything in place prints nothing.
            QTest::qWait(200);
        }
        std::fflush(stderr);
        // Put back before the comparisons, since a failing QCOMPARE returns at once and would
        // leave stderr and the message handler redirected.
        dup2(saved, STDERR_FILENO);
        close(saved);
        qInstallMessageHandler(previous);
        QCOMPARE(messages, QStringList());
        QCOMPARE(captured.readAll(), QByteArray());
    }

private:
    // The inodes every inotify descriptor of this process watches, from /proc/self/fdinfo.
    static QSet<quint64> watchedInodes()
    {
        QSet<quint64> inodes;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            if (!QFileInfo(fds.filePath(fd)).symLinkTarget().contains(u"inotify"))
                continue;
            QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
            if (!info.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : info.readAll().split('\n')) {
                const qsizetype at = line.indexOf(" ino:");
                if (!line.startsWith("inotify") || at < 0)
                    continue;
                // For "inotify wd:1 ino:2a3f sdev:..." at is 12, the digits start at 17 and the
                // next space is at 21, so 21 - 12 - 5 = 4 characters are cut out: 2a3f, read as
                // hexadecimal, is 10815.
                const QByteArray hex = line.mid(at + 5, line.indexOf(' ', at + 5) - at - 5);
                inodes.insert(hex.toULongLong(nullptr, 16));
            }
        }
        return inodes;
    }

    static quint64 inodeOf(const QString& path, bool follow)
    {
        struct stat st {};
        const QByteArray name = QFile::encodeName(path);
        if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
            return 0;
        return quint64(st.st_ino);
    }

    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        // Truncating keeps the inode, so an existing file is rewritten in place. A failure here
        // leaves only this helper; the calling test goes on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
};

QTEST_GUILESS_MAIN(TestSystemEvents)
#include "tst_SystemEvents.moc"
