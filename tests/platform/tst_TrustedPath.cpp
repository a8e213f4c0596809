/*
 * Builds small file trees in a temporary home and asks TrustedPath::isTrustedFile() which programs
 * in them it accepts. A table of modes and links comes first; the other tests hand entries to
 * another user, go through process folders, or offer relative, missing and folder paths. init()
 * gives every test and every row of the table a new home, so loosened modes do not carry over.
 * Where a test changes an owner or takes a detour, it first shows that the plain path is accepted,
 * so that the refusal can only come from the change.
 */
#include "platform/linux/TrustedPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestTrustedPath : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_home;

    // Valid only after init() has filled m_home: reading an empty optional is undefined.
    QString home() const { return m_home->path(); }

    // Makes the parent folders and a script with mode 0700, and returns the path, or an empty
    // string when the file cannot be opened. The folders get their modes from the umask, which
    // must deny writing to group and others for the accepted rows to hold.
    QString executable(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\necho hi\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void init()
    {
        // emplace() destroys the previous QTemporaryDir, which deletes its tree, before the new
        // one is made.
        m_home.emplace();
        QVERIFY(m_home->isValid());
    }

    // Whoever may change the offered file, or the folders and links that lead to it, decides
    // what runs as this user for every to-do.
    void trustsOnlyWhatNobodyElseCanChange_data()
    {
        QTest::addColumn<QString>("tool");         // made executable, under home
        QTest::addColumn<QStringList>("links");    // "name=target" pairs, made under home in order
        QTest::addColumn<QStringList>("loosened"); // "mode name" pairs applied last, octal
        QTest::addColumn<QString>("path");         // offered, "~" for home
        QTest::addColumn<bool>("accepted");
        const QStringList none;
        QTest::newRow("closed file and folders")
            << u"bin/claude"_s << none << none << u"~/bin/claude"_s << true;
        // In 0757 only the last digit adds a write bit (7 = 4 + 2 + 1); the group's 5 has none, so
        // the row tests the bit for others alone.
        QTest::newRow("file writable by others")
            << u"bin/claude"_s << none << QStringList{u"0757 bin/claude"_s} << u"~/bin/claude"_s
            << false;
        QTest::newRow("file writable by group")
            << u"bin/claude"_s << none << QStringList{u"0775 bin/claude"_s} << u"~/bin/claude"_s
            << false;
        // The file itself stays 0700: whoever may write to a folder can rename or replace what
        // lies in it.
        QTest::newRow("folder writable by others")
            << u"bin/claude"_s << none << QStringList{u"0777 bin"_s} << u"~/bin/claude"_s << false;
        QTest::newRow("folder writable by group")
            << u"bin/claude"_s << none << QStringList{u"0770 bin"_s} << u"~/bin/claude"_s << false;
        // Here a/b stays closed and only a is open, so a check of the direct parent alone would
        // wrongly accept the file.
        QTest::newRow("folder further up writable by others")
            << u"a/b/claude"_s << none << QStringList{u"0777 a"_s} << u"~/a/b/claude"_s << false;
        // The leading 1 is the sticky bit: in such a folder only an entry's owner, the folder's
        // owner or root may rename or remove the entry.
        QTest::newRow("sticky shared folder, own folder inside")
            << u"shared/mine/claude"_s << none << QStringList{u"1777 shared"_s}
            << u"~/shared/mine/claude"_s << true;
        QTest::newRow("sticky shared folder, file right inside")
            << u"shared/claude"_s << none << QStringList{u"1777 shared"_s} << u"~/shared/claude"_s
            << true;
        // The offered path lies in a closed folder; the open one shows up only once the link is
        // followed.
        QTest::newRow("link into a folder others may write")
            << u"open/claude"_s << QStringList{u"bin/claude=../open/claude"_s}
            << QStringList{u"0777 open"_s} << u"~/bin/claude"_s << false;
        // The reverse case: the target and its folder are closed, but the link itself can be
        // swapped for another.
        QTest::newRow("link kept in a folder others may write")
            << u"bin/claude"_s << QStringList{u"open/claude=~/bin/claude"_s}
            << QStringList{u"0777 open"_s} << u"~/open/claude"_s << false;
        QTest::newRow("folder link to a folder others may write")
            << u"open/claude"_s << QStringList{u"via=open"_s} << QStringList{u"0777 open"_s}
            << u"~/via/claude"_s << false;
        // Leads from ~/bin/claude to ~/hop/next to ~/open/claude. Only the last folder is open, so
        // every step has to be looked at, not just the first target.
        QTest::newRow("link through a link into a folder others may write")
            << u"open/claude"_s
            << QStringList{u"hop/next=../open/claude"_s, u"bin/claude=../hop/next"_s}
            << QStringList{u"0777 open"_s} << u"~/bin/claude"_s << false;
        QTest::newRow("links between closed folders")
            << u"real/claude"_s
            << QStringList{u"hop/next=~/real/claude"_s, u"bin/claude=../hop/./next"_s} << none
            << u"~/bin/claude"_s << true;
        QTest::newRow("dot-dot out of a closed folder")
            << u"bin/claude"_s << none << none << u"~/bin/../bin/claude"_s << true;
        // The target "." counts from the link's own folder, so ~/bin/claude is ~/bin itself.
        // Folders carry execute bits too, so these cannot tell it from a program.
        QTest::newRow("link to a folder, not a file")
            << u"bin/x"_s << QStringList{u"bin/claude=."_s} << none << u"~/bin/claude"_s << false;
    }

    void trustsOnlyWhatNobodyElseCanChange()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, links);
        QFETCH(QStringList, loosened);
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        // The text is taken by value because replace() changes the string it is called on. Targets
        // without "~", such as "../open/claude", stay relative.
        const auto inHome = [&](QString text) { return text.replace(u"~"_s, home()); };
        QVERIFY(!executable(home() + u'/' + tool).isEmpty());
        for (const QString& link : links) {
            // For "bin/claude=../open/claude" the first section is "bin/claude", the link to make,
            // and the rest "../open/claude", its target.
            const QString at = home() + u'/' + link.section(u'=', 0, 0);
            QVERIFY(QDir().mkpath(QFileInfo(at).path()));
            // The target is stored in the link as written, so a relative one counts from the
            // link's folder and not from the working folder.
            QVERIFY(QFile::link(inHome(link.section(u'=', 1)), at));
        }
        for (const QString& change : loosened) {
            const QByteArray name = QFile::encodeName(home() + u'/' + change.section(u' ', 1));
            // The mode is parsed in base 8: "0757 bin/claude" gives octal 0757 (495 in decimal)
            // and the name bin/claude.
            QCOMPARE(::chmod(name.constData(), change.section(u' ', 0, 0).toUInt(nullptr, 8)), 0);
        }
        QCOMPARE(TrustedPath::isTrustedFile(inHome(path)), accepted);
    }

    void trustsNoFileFolderOrLinkOfAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to give a file to another user");
        const uid_t nobody = 65534;
        const QString tool = executable(home() + u"/theirs/claude"_s);
        QVERIFY(TrustedPath::isTrustedFile(tool));
        QCOMPARE(::chown(QFile::encodeName(tool).constData(), nobody, nobody), 0);
        QVERIFY(!TrustedPath::isTrustedFile(tool));
        // The file goes back to root before its folder is given away, so that the next refusal is
        // due to the folder alone.
        QCOMPARE(::chown(QFile::encodeName(tool).constData(), 0, 0), 0);
        QCOMPARE(::chown(QFile::encodeName(home() + u"/theirs"_s).constData(), nobody, nobody), 0);
        QVERIFY(!TrustedPath::isTrustedFile(tool));
        // A link of theirs, even to a file of ours, is theirs to replace.
        const QString link = home() + u"/links/claude"_s;
        QVERIFY(QDir().mkpath(home() + u"/links"_s));
        QVERIFY(QFile::link(executable(home() + u"/mine/claude"_s), link));
        QVERIFY(TrustedPath::isTrustedFile(link));
        // lchown() changes the link itself; chown() would follow it and give away the file in
        // ~/mine instead.
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), nobody, nobody), 0);
        QVERIFY(!TrustedPath::isTrustedFile(link));
    }

    // /proc/self/cwd and /dev/fd/N lead to another file for every process that looks: checked
    // here, the path would run what lies in the tool's working folder.
    void processFoldersAreNotTrusted()
    {
        const QString tool = executable(home() + u"/bin/claude"_s);
        QVERIFY(TrustedPath::isTrustedFile(tool));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home() + u"/bin"_s));
        // Leaves the folder even when a check fails, since the next init() deletes it along with
        // the rest of this home.
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        // The descriptor has to stay open through the loop below, because the /dev/fd and
        // /proc/self/fd paths go through it.
        const int folder = ::open(QFile::encodeName(home() + u"/bin"_s).constData(), O_RDONLY);
        QVERIFY(folder >= 0);
        const auto closeFolder = qScopeGuard([&] { ::close(folder); });
        QVERIFY(QFile::link(u"/proc/self/cwd/claude"_s, home() + u"/via-proc"_s));
        const QStringList paths = {
            u"/proc/self/cwd/claude"_s,
            u"/proc/%1/cwd/claude"_s.arg(::getpid()),
            u"/dev/fd/%1/claude"_s.arg(folder),
            u"/proc/self/fd/%1/claude"_s.arg(folder),
            home() + u"/via-proc"_s,
        };
        for (const QString& path : paths) {
            // Shows that the path does reach the program from this process; otherwise a refusal
            // could simply mean that nothing was found.
            QVERIFY2(QFileInfo(path).isExecutable(), qPrintable(path));
            QVERIFY2(!TrustedPath::isTrustedFile(path), qPrintable(path));
        }
    }

    void relativeOrMissingIsNotTrusted()
    {
        QVERIFY(!TrustedPath::isTrustedFile(u"bin/claude"_s));
        QVERIFY(!TrustedPath::isTrustedFile(home() + u"/missing/claude"_s));
        // The home is absolute and exists, so what rules it out is being a folder.
        QVERIFY(!TrustedPath::isTrustedFile(home()));
    }
};

QTEST_GUILESS_MAIN(TestTrustedPath)
#include "tst_TrustedPath.moc"
