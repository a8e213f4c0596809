/*
 * Checks how providers are named, how a command-line tool is found, which offered paths are
 * accepted for it, and how a prompt becomes a web address. init() gives each run, and so each data
 * row, a fresh temporary home and cleanup() removes it, so fake tools and shell start-up files do
 * not leak into the next run. The tests write small scripts below that home and hand them to the
 * free functions under test. Where a tool installed on the machine or an unlisted login shell
 * would decide the result, the test skips instead of failing.
 */
#include "TemporaryHome.h"
#include "TestPlatform.h"
#include "core/connect/Provider.h"
#include "core/tools/ToolSearch.h"
#include "platform/ProcessLauncher.h"
#include "platform/linux/LoginShell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

class TestProvider : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> m_home;

    // Valid only between init() and cleanup(), since it dereferences the optional. The data
    // functions run before init(), which is why their rows hold "~" or relative paths.
    QString home() const { return m_home->path(); }

    // Creates missing parent folders and returns the path, so a test can compare it with a search
    // result. The result is empty when the file cannot be opened.
    QString executable(const QString& path, bool runnable = true)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\necho hi\n");
        file.close();
        // A newly written file has no execute bit, so it must be set here. With runnable false the
        // file keeps its name and content and lacks just that bit.
        file.setPermissions(runnable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                     : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A tool that exists outside our sandbox would be found first.
    bool toolInstalledOnSystem(const QString& name) const
    {
        // The two folder checks ask for existence alone, so even a file there that cannot run
        // causes a skip. findExecutable() then searches this process's PATH.
        return QFileInfo::exists(u"/opt/homebrew/bin/"_s + name) ||
               QFileInfo::exists(u"/usr/local/bin/"_s + name) ||
               !QStandardPaths::findExecutable(name).isEmpty();
    }

    // The same start-up text for whichever shell the user has.
    bool writeStartupFiles(const QByteArray& text)
    {
        // A bash login shell prefers .bash_profile to .profile, zsh reads .zprofile, and the
        // others read .profile, so the text goes into all three. For a shell outside this list,
        // such as fish, false tells the caller to skip.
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
        // The lookups start from the home folder. If Qt did not report the temporary one, files in
        // the real home could decide the results.
        QCOMPARE(QDir::homePath(), home());
    }

    // Qt Test calls this after a failed or skipped run as well, so the folder goes before the next
    // init().
    void cleanup() { m_home.reset(); }

    void namesAndCases()
    {
        const QList<Provider> all = allProviders();
        // The order matters: cliCases() is compared with the first three entries, and the loop
        // below expects isCli() to hold exactly for i < 3.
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
        // Reading a raw value is exact: a capital, a leading blank, an empty string or the name of
        // a web target gives no provider.
        for (const QString& other : {u"Claude"_s, u" claude"_s, QString(), u"chatgpt"_s})
            QCOMPARE(providerFromRaw(other), std::nullopt);
    }

    // Adds the same tool to folders of rising priority and leaves the earlier files in place, so
    // each new one must displace the last. In the opposite order .local/bin would win from the
    // start and the other two would go untested.
    void detectPathTakesTheFirstDirectory()
    {
        if (toolInstalledOnSystem(u"claude"_s))
            QSKIP("claude is installed in a system directory that is searched first");
        const QString volta = executable(home() + u"/.volta/bin/claude"_s);
        QCOMPARE(detectPath(TestPlatform::launcher(), Provider::claude), std::optional(volta));
        const QString npm = executable(home() + u"/.npm-global/bin/claude"_s);
        QCOMPARE(detectPath(TestPlatform::launcher(), Provider::claude), std::optional(npm));
        const QString local = executable(home() + u"/.local/bin/claude"_s);
        QCOMPARE(detectPath(TestPlatform::launcher(), Provider::claude), std::optional(local));
        // The same list serves every tool, with its own name.
        const QString codex = executable(home() + u"/.bun/bin/codex"_s);
        if (!toolInstalledOnSystem(u"codex"_s))
            QCOMPARE(detectPath(TestPlatform::launcher(), Provider::codex), std::optional(codex));
    }

    void detectPathSkipsWhatCannotRun()
    {
        if (toolInstalledOnSystem(u"gemini"_s))
            QSKIP("gemini is installed in a system directory that is searched first");
        // The search prefers .local/bin to .npm-global/bin, so this file would win if the execute
        // bit were ignored. The folder is there because directories normally carry that bit too,
        // so looking at the bit alone would not rule it out.
        executable(home() + u"/.local/bin/gemini"_s, false);
        QDir().mkpath(home() + u"/.claude/local/gemini"_s); // a folder, not a program
        const QString npm = executable(home() + u"/.npm-global/bin/gemini"_s);
        QCOMPARE(detectPath(TestPlatform::launcher(), Provider::gemini), std::optional(npm));
    }

    void detectPathAsksTheLoginShell_data()
    {
        QTest::addColumn<QByteArray>("startup");
        QTest::addColumn<bool>("found");
        // The noise has an empty line and an indented line that looks like an absolute path, so
        // neither the first line nor just any line with a slash can be taken as the answer.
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
        // Written for every row, also for "nothing", where its folder is not on the PATH. That row
        // shows that the fixed folder list does not cover this place, so a hit must come from the
        // shell.
        const QString tool = executable(home() + u"/versions/1.2/bin/codex"_s);
        QCOMPARE(detectPath(TestPlatform::launcher(), Provider::codex),
                 found ? std::optional(tool) : std::nullopt);
    }

    void detectPathGivesUpOnAHangingLoginShell_data()
    {
        // In the first row the shell waits for a child process; in the second it is busy itself
        // and has no child whose end would release it.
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
        QCOMPARE(detectPath(TestPlatform::launcher(), Provider::codex, std::chrono::seconds(1)),
                 std::nullopt);
        // The lower bound shows that the search really waited for its one-second limit, with 100
        // ms of slack. The upper bound is far below the 300 seconds of the sleep but leaves room
        // for a slow machine.
        QVERIFY2(timer.elapsed() >= 900 && timer.elapsed() < 10'000,
                 qPrintable(QString::number(timer.elapsed())));
        // The shell is killed and reaped before its home folder goes.
        TestPlatform::launcher().waitForAbandoned();
    }

    void detectPathForNonTools()
    {
        // Runnable files with both names lie in a folder the search covers, so an empty result
        // must come from the provider, not from a missing file.
        executable(home() + u"/.local/bin/web"_s);
        executable(home() + u"/.local/bin/none"_s);
        QCOMPARE(detectPath(TestPlatform::launcher(), Provider::web), std::nullopt);
        QCOMPARE(detectPath(TestPlatform::launcher(), Provider::none), std::nullopt);
    }

    void accepts_data()
    {
        // The file to create and the path to offer are separate columns because they can differ:
        // the "trailing blank" row creates bin/gemini but offers the name with a blank at its end.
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
        // The character sits in the folder name, between "bi" and "n". The file is still called
        // claude, so the name check has nothing to object to.
        for (const auto& [name, point] : hidden) {
            const QString folder = u"bi"_s + QString::fromUcs4(&point, 1) + u"n"_s;
            QTest::newRow(name) << Provider::claude << folder + u"/claude"_s
                                << u"~/"_s + folder + u"/claude"_s << false;
        }
        // A high surrogate without its partner is not valid UTF-16 and has no UTF-8 form, so this
        // text cannot exactly name a file on disk.
        const QString lone = u"bi"_s + QChar(0xD800) + u"n"_s;
        QTest::newRow("lone surrogate")
            << Provider::claude << lone + u"/claude"_s << u"~/"_s + lone + u"/claude"_s << false;
        // The counterpart to the refusals: Hangul, a blank and a proper surrogate pair must stay
        // allowed.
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
        // The leading :: reaches the free function; inside the class the plain name means this
        // slot.
        QCOMPARE(::accepts(provider, path), accepted);
    }

    // Checked in our working folder, such a path would run the file of that name in the data
    // folder, where the tool runs.
    void acceptsNoPathIntoProcessFolders()
    {
        const QString tool = executable(home() + u"/bin/claude"_s);
        // Accepting the plain path first shows that the tool itself is in order, so the refusals
        // below come from how the path is written.
        QVERIFY(::accepts(Provider::claude, tool));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home() + u"/bin"_s));
        // Also runs when a check returns early. Otherwise later tests would start in a folder that
        // cleanup() has deleted.
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        // Five spellings of one place, with an extra dot, a doubled slash, a step through ".." and
        // the process number instead of self. Comparing the start of the text with "/proc/self"
        // would miss some of them.
        for (const QString& path :
             {u"/proc/self/cwd/claude"_s, u"/./proc/self/cwd/claude"_s, u"//proc/self/cwd/claude"_s,
              u"/proc/self/../self/cwd/claude"_s,
              u"/proc/%1/cwd/claude"_s.arg(QCoreApplication::applicationPid())}) {
            QVERIFY2(QFileInfo(path).isExecutable(), qPrintable(path));
            QVERIFY2(!::accepts(Provider::claude, path), qPrintable(path));
        }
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
        // Only the exact text claude leads to claude.ai; an empty target and another case both
        // fall back to ChatGPT.
        QTest::newRow("other case") << u"Claude"_s << u"hi"_s << u"https://chatgpt.com/"_s;
        QTest::newRow("empty prompt") << u"claude"_s << QString() << u"https://claude.ai/new"_s;
    }
    void webURL()
    {
        QFETCH(QString, target);
        QFETCH(QString, prompt);
        QFETCH(QString, address);
        const std::optional<QUrl> url = ::webURL(webTargetFromRaw(target), prompt);
        QVERIFY(url && url->isValid());
        // Only the query is removed, so a "#" left unescaped in the prompt would show up here as a
        // fragment and fail the comparison.
        QCOMPARE(url->adjusted(QUrl::RemoveQuery).toString(), address);
        const QString query = url->query(QUrl::FullyEncoded);
        // Holds for the empty prompt too: the address then ends in "q=" with nothing behind it.
        QVERIFY(query.startsWith(u"q="_s));
        const QString value = query.mid(2);
        // One item, nothing a form decoder would read as a delimiter or a blank.
        for (QChar c : {u'&', u'=', u'#', u'+', u' ', u'\n'})
            QVERIFY2(!value.contains(c), qPrintable(value));
        QCOMPARE(QUrlQuery(*url).queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(QUrlQuery(*url).queryItemValue(u"q"_s, QUrl::FullyDecoded), prompt);
        // Decodes without QUrlQuery as a second opinion. toLatin1() loses nothing, since the fully
        // encoded form is plain ASCII.
        QCOMPARE(QUrl::fromPercentEncoding(value.toLatin1()), prompt);
        // Through the text form a browser is handed, too.
        QCOMPARE(QUrlQuery(QUrl(url->toString(QUrl::FullyEncoded)))
                     .queryItemValue(u"q"_s, QUrl::FullyDecoded),
                 prompt);
    }
};

// Defines main(), so this test is a program of its own, with no GUI application object.
QTEST_GUILESS_MAIN(TestProvider)
#include "tst_Provider.moc"
