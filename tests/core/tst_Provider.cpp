#include "ChildProcess.h"
#include "LoginShell.h"
#include "Provider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestProvider : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_home;

    QString home() const { return m_home->path(); }

    QString executable(const QString& path, bool runnable = true)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\necho hi\n");
        file.close();
        file.setPermissions(runnable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                     : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A tool that exists outside our sandbox would be found first.
    bool toolInstalledOnSystem(const QString& name) const
    {
        return QFileInfo::exists(u"/opt/homebrew/bin/"_s + name) ||
               QFileInfo::exists(u"/usr/local/bin/"_s + name) ||
               !QStandardPaths::findExecutable(name).isEmpty();
    }

    // The same start-up text for whichever shell the user has.
    bool writeStartupFiles(const QByteArray& text)
    {
        const QString shell = QFileInfo(LoginShell::path()).fileName();
        if (!QStringList{u"bash"_s, u"zsh"_s, u"sh"_s, u"dash"_s, u"ksh"_s}.contains(shell))
            return false;
        for (const QString& name : {u".bash_profile"_s, u".profile"_s, u".zprofile"_s}) {
            QFile file(home() + u'/' + name);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(text);
        }
        return true;
    }

private slots:
    void init()
    {
        m_home.emplace();
        QVERIFY(m_home->isValid());
        qputenv("HOME", QFile::encodeName(home()));
        QCOMPARE(QDir::homePath(), home());
    }

    void cleanup() { m_home.reset(); }

    void namesAndCases()
    {
        const QList<Provider> all = allProviders();
        QCOMPARE(all, (QList<Provider>{Provider::claude, Provider::codex, Provider::gemini,
                                       Provider::web, Provider::none}));
        QCOMPARE(cliCases(), all.mid(0, 3));
        const QStringList raws = {u"claude"_s, u"codex"_s, u"gemini"_s, u"web"_s, u"none"_s};
        const QStringList names = {u"Claude Code"_s, u"Codex (ChatGPT)"_s, u"Gemini CLI"_s,
                                   u"웹 AI (ChatGPT · Claude)"_s, u"AI 없이"_s};
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(rawValue(all[i]), raws[i]);
            QCOMPARE(displayName(all[i]), names[i]);
            QCOMPARE(providerFromRaw(raws[i]), std::optional(all[i]));
            QCOMPARE(isCli(all[i]), i < 3);
        }
        for (const QString& other : {u"Claude"_s, u" claude"_s, QString(), u"chatgpt"_s})
            QCOMPARE(providerFromRaw(other), std::nullopt);
    }

    void detectPathTakesTheFirstDirectory()
    {
        if (toolInstalledOnSystem(u"claude"_s))
            QSKIP("claude is installed in a system directory that is searched first");
        const QString volta = executable(home() + u"/.volta/bin/claude"_s);
        QCOMPARE(detectPath(Provider::claude), std::optional(volta));
        const QString npm = executable(home() + u"/.npm-global/bin/claude"_s);
        QCOMPARE(detectPath(Provider::claude), std::optional(npm));
        const QString local = executable(home() + u"/.local/bin/claude"_s);
        QCOMPARE(detectPath(Provider::claude), std::optional(local));
        // The same list serves every tool, with its own name.
        const QString codex = executable(home() + u"/.bun/bin/codex"_s);
        if (!toolInstalledOnSystem(u"codex"_s))
            QCOMPARE(detectPath(Provider::codex), std::optional(codex));
    }

    void detectPathSkipsWhatCannotRun()
    {
        if (toolInstalledOnSystem(u"gemini"_s))
            QSKIP("gemini is installed in a system directory that is searched first");
        executable(home() + u"/.local/bin/gemini"_s, false);
        QDir().mkpath(home() + u"/.claude/local/gemini"_s); // a folder, not a program
        const QString npm = executable(home() + u"/.npm-global/bin/gemini"_s);
        QCOMPARE(detectPath(Provider::gemini), std::optional(npm));
    }

    void detectPathAsksTheLoginShell_data()
    {
        QTest::addColumn<QByteArray>("startup");
        QTest::addColumn<bool>("found");
        const QByteArray onPath = "echo 'Welcome back'\necho\necho '  /not/the/answer'\n"
                                  "PATH=\"$HOME/versions/1.2/bin:$PATH\"; export PATH\n";
        QTest::newRow("version manager, noisy start-up") << onPath << true;
        // The tool is on the path in these too, but the shell answers with the alias or with
        // the function's bare name.
        QTest::newRow("alias instead of a path") << onPath + "alias codex='echo hi'\n" << false;
        QTest::newRow("function instead of a path") << onPath + "codex() { echo hi; }\n" << false;
        QTest::newRow("nothing") << QByteArray("echo 'no such tool'\n") << false;
    }
    void detectPathAsksTheLoginShell()
    {
        QFETCH(QByteArray, startup);
        QFETCH(bool, found);
        if (toolInstalledOnSystem(u"codex"_s))
            QSKIP("codex is installed where the login shell finds it anyway");
        if (!writeStartupFiles(startup))
            QSKIP("the login shell reads start-up files this test does not write");
        const QString tool = executable(home() + u"/versions/1.2/bin/codex"_s);
        QCOMPARE(detectPath(Provider::codex), found ? std::optional(tool) : std::nullopt);
    }

    void detectPathGivesUpOnAHangingLoginShell_data()
    {
        QTest::addColumn<QByteArray>("hang");
        QTest::newRow("waits on a command") << QByteArray("sleep 300\n");
        QTest::newRow("loops in the shell itself") << QByteArray("while :; do :; done\n");
    }
    void detectPathGivesUpOnAHangingLoginShell()
    {
        QFETCH(QByteArray, hang);
        if (toolInstalledOnSystem(u"codex"_s))
            QSKIP("codex is installed where the login shell finds it anyway");
        // The tool is on the path before the hang, so only the limit keeps it from being found.
        if (!writeStartupFiles("PATH=\"$HOME/versions/1.2/bin:$PATH\"; export PATH\n" + hang))
            QSKIP("the login shell reads start-up files this test does not write");
        executable(home() + u"/versions/1.2/bin/codex"_s);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(detectPath(Provider::codex, std::chrono::seconds(1)), std::nullopt);
        QVERIFY2(timer.elapsed() >= 900 && timer.elapsed() < 10'000,
                 qPrintable(QString::number(timer.elapsed())));
        // The shell is killed and reaped before its home folder goes.
        ChildProcess::waitForAbandoned();
    }

    void detectPathForNonTools()
    {
        executable(home() + u"/.local/bin/web"_s);
        executable(home() + u"/.local/bin/none"_s);
        QCOMPARE(detectPath(Provider::web), std::nullopt);
        QCOMPARE(detectPath(Provider::none), std::nullopt);
    }

    void accepts_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QString>("relative"); // under the home folder, made executable
        QTest::addColumn<QString>("path");     // "~" for the home folder
        QTest::addColumn<bool>("accepted");
        QTest::newRow("absolute, executable")
            << Provider::claude << u"bin/claude"_s << u"~/bin/claude"_s << true;
        QTest::newRow("relative") << Provider::claude << u"bin/claude"_s << u"bin/claude"_s
                                  << false;
        QTest::newRow("other name")
            << Provider::claude << u"bin/claude-code"_s << u"~/bin/claude-code"_s << false;
        QTest::newRow("other case")
            << Provider::claude << u"bin/Claude"_s << u"~/bin/Claude"_s << false;
        QTest::newRow("another provider's tool")
            << Provider::codex << u"bin/claude"_s << u"~/bin/claude"_s << false;
        QTest::newRow("missing") << Provider::gemini << QString() << u"~/bin/gemini"_s << false;
        QTest::newRow("trailing blank")
            << Provider::gemini << u"bin/gemini"_s << u"~/bin/gemini "_s << false;
        QTest::newRow("web") << Provider::web << u"bin/web"_s << u"~/bin/web"_s << false;
        QTest::newRow("none") << Provider::none << u"bin/none"_s << u"~/bin/none"_s << false;

        // The file check and the launch stop at a NUL, the name check does not: this path names
        // claude but would run bin/tool.
        QTest::newRow("NUL") << Provider::claude << u"bin/tool"_s
                             << u"~/bin/tool"_s + QChar(0) + u"/claude"_s << false;
        // Each would let an offered path show as something else than what runs, or push it out
        // of sight in the confirmation; the folder exists, so only the character refuses it.
        const QList<std::pair<const char*, char32_t>> hidden = {
            {"line feed", 0x0A},
            {"carriage return", 0x0D},
            {"escape", 0x1B},
            {"delete", 0x7F},
            {"next line (C1)", 0x85},
            {"CSI (C1)", 0x9B},
            {"left-to-right mark", 0x200E},
            {"right-to-left mark", 0x200F},
            {"right-to-left override", 0x202E},
            {"left-to-right embedding", 0x202A},
            {"right-to-left isolate", 0x2067},
            {"pop isolate", 0x2069},
            {"line separator", 0x2028},
            {"zero width space", 0x200B},
        };
        for (const auto& [name, point] : hidden) {
            const QString folder = u"bi"_s + QString::fromUcs4(&point, 1) + u"n"_s;
            QTest::newRow(name) << Provider::claude << folder + u"/claude"_s
                                << u"~/"_s + folder + u"/claude"_s << false;
        }
        const QString lone = u"bi"_s + QChar(0xD800) + u"n"_s;
        QTest::newRow("lone surrogate")
            << Provider::claude << lone + u"/claude"_s << u"~/"_s + lone + u"/claude"_s << false;
        QTest::newRow("Korean and emoji folder")
            << Provider::claude << u"도구 🙂/claude"_s << u"~/도구 🙂/claude"_s << true;
    }
    void accepts()
    {
        QFETCH(Provider, provider);
        QFETCH(QString, relative);
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        if (!relative.isEmpty())
            executable(home() + u'/' + relative);
        if (path.startsWith(u'~'))
            path.replace(0, 1, home());
        QCOMPARE(::accepts(provider, path), accepted);
    }

    // Whoever may change the offered file, or the folders and links that lead to it, decides
    // what runs as this user for every to-do.
    void acceptsOnlyWhatNobodyElseCanChange_data()
    {
        QTest::addColumn<QString>("tool");         // made executable, under home
        QTest::addColumn<QStringList>("links");    // "name=target" pairs, made under home in order
        QTest::addColumn<QStringList>("loosened"); // "mode name" pairs applied last, octal
        QTest::addColumn<QString>("path");         // offered, "~" for home
        QTest::addColumn<bool>("accepted");
        const QStringList none;
        QTest::newRow("closed file and folders")
            << u"bin/claude"_s << none << none << u"~/bin/claude"_s << true;
        QTest::newRow("file writable by others")
            << u"bin/claude"_s << none << QStringList{u"0757 bin/claude"_s} << u"~/bin/claude"_s
            << false;
        QTest::newRow("file writable by group")
            << u"bin/claude"_s << none << QStringList{u"0775 bin/claude"_s} << u"~/bin/claude"_s
            << false;
        QTest::newRow("folder writable by others")
            << u"bin/claude"_s << none << QStringList{u"0777 bin"_s} << u"~/bin/claude"_s << false;
        QTest::newRow("folder writable by group")
            << u"bin/claude"_s << none << QStringList{u"0770 bin"_s} << u"~/bin/claude"_s << false;
        QTest::newRow("folder further up writable by others")
            << u"a/b/claude"_s << none << QStringList{u"0777 a"_s} << u"~/a/b/claude"_s << false;
        QTest::newRow("sticky shared folder, own folder inside")
            << u"shared/mine/claude"_s << none << QStringList{u"1777 shared"_s}
            << u"~/shared/mine/claude"_s << true;
        QTest::newRow("sticky shared folder, file right inside")
            << u"shared/claude"_s << none << QStringList{u"1777 shared"_s} << u"~/shared/claude"_s
            << true;
        QTest::newRow("link into a folder others may write")
            << u"open/claude"_s << QStringList{u"bin/claude=../open/claude"_s}
            << QStringList{u"0777 open"_s} << u"~/bin/claude"_s << false;
        QTest::newRow("link kept in a folder others may write")
            << u"bin/claude"_s << QStringList{u"open/claude=~/bin/claude"_s}
            << QStringList{u"0777 open"_s} << u"~/open/claude"_s << false;
        QTest::newRow("folder link to a folder others may write")
            << u"open/claude"_s << QStringList{u"via=open"_s} << QStringList{u"0777 open"_s}
            << u"~/via/claude"_s << false;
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
        QTest::newRow("link to a folder, not a file")
            << u"bin/x"_s << QStringList{u"bin/claude=."_s} << none << u"~/bin/claude"_s << false;
    }

    void acceptsOnlyWhatNobodyElseCanChange()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, links);
        QFETCH(QStringList, loosened);
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        const auto inHome = [&](QString text) { return text.replace(u"~"_s, home()); };
        QVERIFY(!executable(home() + u'/' + tool).isEmpty());
        for (const QString& link : links) {
            const QString at = home() + u'/' + link.section(u'=', 0, 0);
            QVERIFY(QDir().mkpath(QFileInfo(at).path()));
            QVERIFY(QFile::link(inHome(link.section(u'=', 1)), at));
        }
        for (const QString& change : loosened) {
            const QByteArray name = QFile::encodeName(home() + u'/' + change.section(u' ', 1));
            QCOMPARE(::chmod(name.constData(), change.section(u' ', 0, 0).toUInt(nullptr, 8)), 0);
        }
        QCOMPARE(::accepts(Provider::claude, inHome(path)), accepted);
    }

    void acceptsNoFileOrFolderOfAnotherUser()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to give a file to another user");
        const uid_t nobody = 65534;
        const QString tool = executable(home() + u"/theirs/claude"_s);
        QVERIFY(::accepts(Provider::claude, tool));
        QCOMPARE(::chown(QFile::encodeName(tool).constData(), nobody, nobody), 0);
        QVERIFY(!::accepts(Provider::claude, tool));
        QCOMPARE(::chown(QFile::encodeName(tool).constData(), 0, 0), 0);
        QCOMPARE(::chown(QFile::encodeName(home() + u"/theirs"_s).constData(), nobody, nobody), 0);
        QVERIFY(!::accepts(Provider::claude, tool));
        // A link of theirs, even to a file of ours, is theirs to replace.
        const QString link = home() + u"/links/claude"_s;
        QVERIFY(QDir().mkpath(home() + u"/links"_s));
        QVERIFY(QFile::link(executable(home() + u"/mine/claude"_s), link));
        QVERIFY(::accepts(Provider::claude, link));
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), nobody, nobody), 0);
        QVERIFY(!::accepts(Provider::claude, link));
    }

    void acceptsRejectsANonExecutableFile()
    {
        const QString path = executable(home() + u"/bin/claude"_s, false);
        if (QFileInfo(path).isExecutable())
            QSKIP("this user may execute any file");
        QVERIFY(!::accepts(Provider::claude, path));
    }

    void webURL_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("address");
        const QString tricky = u"첫 줄\n둘째 줄 & a=b + c # 끝 100% ?/"_s;
        QTest::newRow("claude") << u"claude"_s << tricky << u"https://claude.ai/new"_s;
        QTest::newRow("chatgpt") << u"chatgpt"_s << tricky << u"https://chatgpt.com/"_s;
        QTest::newRow("empty target") << QString() << u"hi"_s << u"https://chatgpt.com/"_s;
        QTest::newRow("other case") << u"Claude"_s << u"hi"_s << u"https://chatgpt.com/"_s;
        QTest::newRow("empty prompt") << u"claude"_s << QString() << u"https://claude.ai/new"_s;
    }
    void webURL()
    {
        QFETCH(QString, target);
        QFETCH(QString, prompt);
        QFETCH(QString, address);
        const std::optional<QUrl> url = ::webURL(target, prompt);
        QVERIFY(url && url->isValid());
        QCOMPARE(url->adjusted(QUrl::RemoveQuery).toString(), address);
        const QString query = url->query(QUrl::FullyEncoded);
        QVERIFY(query.startsWith(u"q="_s));
        const QString value = query.mid(2);
        // One item, nothing a form decoder would read as a delimiter or a blank.
        for (QChar c : {u'&', u'=', u'#', u'+', u' ', u'\n'})
            QVERIFY2(!value.contains(c), qPrintable(value));
        QCOMPARE(QUrlQuery(*url).queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(QUrlQuery(*url).queryItemValue(u"q"_s, QUrl::FullyDecoded), prompt);
        QCOMPARE(QUrl::fromPercentEncoding(value.toLatin1()), prompt);
        // Through the text form a browser is handed, too.
        QCOMPARE(QUrlQuery(QUrl(url->toString(QUrl::FullyEncoded)))
                     .queryItemValue(u"q"_s, QUrl::FullyDecoded),
                 prompt);
    }
};

QTEST_GUILESS_MAIN(TestProvider)
#include "tst_Provider.moc"
