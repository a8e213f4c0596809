#include "platform/SystemEvents.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

const QString zoneinfo = QStringLiteral("/usr/share/zoneinfo/");

// What the C library and Qt think the local offset is in mid-January.
int januaryOffset()
{
    return QDateTime(QDate(2025, 1, 15), QTime(12, 0)).offsetFromUtc();
}

void setZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestSystemEvents : public QObject {
    Q_OBJECT
private slots:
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
        connect(events.get(), &SystemEvents::timeZoneChanged, this,
                [&] { offsetsSeen << januaryOffset(); });
        QCOMPARE(januaryOffset(), 3600);

        if (change == u"link") {
            // How timedated and `ln -sf` do it: a new link renamed over the old one.
            setZone("Asia/Seoul");
            const QString fresh = etc.filePath(QStringLiteral(".localtime.new"));
            QVERIFY(QFile::link(zoneinfo + QStringLiteral("Asia/Seoul"), fresh));
            QCOMPARE(::rename(QFile::encodeName(fresh), QFile::encodeName(localtime)), 0);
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
        QTest::qWait(300);
        QCOMPARE(offsetsSeen.size(), reported ? 1 : 0);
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
            QTRY_VERIFY(spy.count() >= 1);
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
            QTest::qWait(200);
        }
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        qInstallMessageHandler(previous);
        QCOMPARE(messages, QStringList());
        QCOMPARE(captured.readAll(), QByteArray());
    }

private:
    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
};

QTEST_GUILESS_MAIN(TestSystemEvents)
#include "tst_SystemEvents.moc"
