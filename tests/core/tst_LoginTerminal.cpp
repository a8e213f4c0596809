/*
 * Checks the shell script that logs the user in to an AI tool in a terminal window: its text,
 * where and with which permissions it is written, and what it really starts. loginScript() builds
 * the text; openLoginTerminal() writes it to a folder and starts a terminal on it, returning an
 * alert only when there is something to tell the user. The tests put their own small scripts in
 * the terminal's place through TERMINAL. That and the folder variables are process-wide, so init()
 * sets them afresh and each test adjusts them before it opens a terminal.
 */
#include "TestFiles.h"
#include "TestPlatform.h"
#include "core/AppInfo.h"
#include "core/tools/LoginTerminal.h"
#include "platform/ProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The login shell as the launcher reports it. Tests that compare a written file with loginScript()
// pass this same value to both calls.
QString shell()
{
    return TestPlatform::launcher().loginShell();
}

} // namespace

class TestLoginTerminal : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;
    QString m_tmp;
    QString m_runtime;

    // Where the script is expected while a runtime folder is set.
    QString folder() const { return m_runtime + u"/ramong"_s; }
    // Hidden files are listed too, so a leftover dot file would show up in the counts. A missing
    // folder gives an empty list.
    QStringList scripts() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }

private slots:
    // Runs before every test function and every data row. The folders are named after the function
    // alone, so the rows of one function share them and find what earlier rows left there.
    void init()
    {
        const QString name = QString::fromLatin1(QTest::currentTestFunction());
        m_tmp = m_root.path() + u"/tmp-"_s + name;
        m_runtime = m_root.path() + u"/run-"_s + name;
        QVERIFY(QDir().mkpath(m_tmp));
        QVERIFY(QDir().mkpath(m_runtime));
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.path() + u"/data-"_s + name));
        // Otherwise a terminal script set by one test would still be used by the next.
        qunsetenv("TERMINAL");
    }

    // The path stands in single quotes for /bin/sh, while the login shell gets a fixed command
    // that reads RAMONG_TOOL from its environment, which is why the export is needed. The text has
    // no newline at its end.
    void wholeScript()
    {
        const QString expected =
            QStringLiteral("#!/bin/sh\n"
                           "clear\n"
                           "echo \"라몽 — Gemini CLI 로그인\"\n"
                           "echo \"로그인을 마치면 이 창을 닫고 라몽으로 돌아가 '다시 확인'을 "
                           "누르십시오.\"\n"
                           "echo\n"
                           "RAMONG_TOOL='/home/me/.local/bin/gemini'\n"
                           "export RAMONG_TOOL\n"
                           "exec '/usr/bin/fish' -l -c '\"$RAMONG_TOOL\"'   # 열리면 Google 로그인 "
                           "선택");
        QCOMPARE(LoginTerminal::loginScript(u"/usr/bin/fish"_s, Provider::gemini,
                                            QStringLiteral("/home/me/.local/bin/gemini")),
                 expected);
    }

    // The tool's path is quoted only for /bin/sh; the login shell gets a fixed command.
    void toolAndLoginLines_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("tool");  // the assignment
        QTest::addColumn<QString>("start"); // the last line
        // Without a path the bare command name is used, and the login shell has to find it.
        QTest::newRow("codex, bare name")
            << Provider::codex << std::optional<QString>() << u"/bin/bash"_s
            << u"RAMONG_TOOL='codex'"_s << u"exec '/bin/bash' -l -c '\"$RAMONG_TOOL\" login'"_s;
        QTest::newRow("claude, path")
            << Provider::claude << std::optional<QString>(u"/opt/homebrew/bin/claude"_s)
            << u"/usr/bin/zsh"_s << u"RAMONG_TOOL='/opt/homebrew/bin/claude'"_s
            << u"exec '/usr/bin/zsh' -l -c '\"$RAMONG_TOOL\"'   # 열리면 /login 입력"_s;
        // In single quotes a backslash is an ordinary character, but a quote must close the word,
        // be escaped and open it again: it\'s becomes 'it\'\''s'.
        QTest::newRow("quote, backslash and blank")
            << Provider::codex << std::optional<QString>(u"/a b/it\\'s/codex"_s)
            << u"/usr/bin/fish"_s << u"RAMONG_TOOL='/a b/it\\'\\''s/codex'"_s
            << u"exec '/usr/bin/fish' -l -c '\"$RAMONG_TOOL\" login'"_s;
        QTest::newRow("csh takes no -l beside -c")
            << Provider::codex << std::optional<QString>(u"/x/codex"_s) << u"/bin/tcsh"_s
            << u"RAMONG_TOOL='/x/codex'"_s << u"exec '/bin/tcsh' -c '\"$RAMONG_TOOL\" login'"_s;
    }

    void toolAndLoginLines()
    {
        QFETCH(Provider, provider);
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, shell);
        QFETCH(QString, tool);
        QFETCH(QString, start);
        const std::optional<QString> script = LoginTerminal::loginScript(shell, provider, path);
        QVERIFY(script);
        const QStringList lines = script->split(u'\n');
        // Eight lines, counted from zero: 5 is the assignment, 6 the export and 7 the exec line. A
        // newline at the end would add an empty ninth.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[5], tool);
        QCOMPARE(lines[6], u"export RAMONG_TOOL"_s);
        QCOMPARE(lines[7], start);
    }

    // A runnable path is passed along, which shows that the provider alone decides. isEmpty()
    // counts folders as well, so not even the "ramong" folder may be created.
    void webAndNoneWriteNothing()
    {
        for (Provider provider : {Provider::web, Provider::none}) {
            QVERIFY(!LoginTerminal::loginScript(shell(), provider, std::nullopt));
            QCOMPARE(LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), provider,
                                                      QStringLiteral("/usr/bin/true")),
                     std::nullopt);
        }
        QVERIFY(QDir(m_tmp).isEmpty());
        QVERIFY(QDir(m_runtime).isEmpty());
    }

    void secondCallReplacesTheFile()
    {
        // A terminal that exits at once, so the calls succeed while no script is run.
        const QString terminal = m_root.path() + QStringLiteral("/idle-terminal");
        QVERIFY(TestFiles::writeExecutable(terminal, "#!/bin/sh\nexit 0\n"));
        qputenv("TERMINAL", QFile::encodeName(terminal));

        QCOMPARE(LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(),
                                                  Provider::claude,
                                                  QStringLiteral("/first/claude")),
                 std::nullopt);
        LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), Provider::claude,
                                         QStringLiteral("/second/claude"));

        // The file's name has a part that changes, so one remaining file means that the second
        // call removed the first one's script.
        QCOMPARE(scripts().size(), 1);
        const QString file = folder() + u'/' + scripts().first();
        QVERIFY(scripts().first().startsWith(u"Ramong-login-claude-"_s));
        QVERIFY(scripts().first().endsWith(u".command"_s));
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(file)),
                 *LoginTerminal::loginScript(shell(), Provider::claude,
                                             QStringLiteral("/second/claude")));
        // Compares the owner, group and other bits, leaving out Qt's separate bits for the current
        // user (0x0700). Owner alone may read, write and execute, which is mode 0700.
        QCOMPARE(QFile::permissions(file) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir(m_tmp).isEmpty());
    }

    // The shared temporary folder let another user take the fixed name first, and the button
    // did nothing. The script goes into a folder only the user may enter, under a fresh name.
    void scriptLivesInAPrivateFolder_data()
    {
        // The %1 in "where" is replaced by the name of the test function, as in the folders made
        // by init().
        QTest::addColumn<bool>("runtime");   // a runtime folder is set
        QTest::addColumn<int>("folderMode"); // of an existing "ramong" in it; 0: none yet
        QTest::addColumn<QString>("where");  // relative to the test's root
        QTest::newRow("runtime folder") << true << 0 << u"run-%1/ramong"_s;
        // A "ramong" folder that already exists with mode 0777 must be used but tightened to 0700.
        QTest::newRow("runtime folder, ours left open") << true << 0777 << u"run-%1/ramong"_s;
        QTest::newRow("no runtime folder: the data folder") << false << 0 << u"data-%1/Ruk/login"_s;
    }

    void scriptLivesInAPrivateFolder()
    {
        QFETCH(bool, runtime);
        QFETCH(int, folderMode);
        QFETCH(QString, where);
        if (!runtime)
            qunsetenv("XDG_RUNTIME_DIR");
        // Sets the mode with chmod, which the umask does not affect; the folder itself may already
        // be there from the row before.
        if (folderMode) {
            QVERIFY(QDir().mkpath(folder()));
            QVERIFY(::chmod(QFile::encodeName(folder()).constData(), mode_t(folderMode)) == 0);
        }
        // One log per row, since the rows share the root folder and an old entry would satisfy the
        // wait below.
        const QString log =
            m_root.path() + u"/started-"_s + QString::fromLatin1(QTest::currentDataTag());
        const QString terminal = m_root.path() + QStringLiteral("/logging-terminal");
        // Logs its second argument, which is the script's path: the first is the terminal's own -e
        // option. The log's path reaches it through the environment.
        QVERIFY(TestFiles::writeExecutable(
            terminal, "#!/bin/sh\nprintf '%s\\n' \"$2\" >> \"$RUK_TERMINAL_LOG\"\n"));
        qputenv("RUK_TERMINAL_LOG", QFile::encodeName(log));
        qputenv("TERMINAL", QFile::encodeName(terminal));

        QCOMPARE(LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(),
                                                  Provider::codex, std::nullopt),
                 std::nullopt);

        const QString dir =
            m_root.path() + u'/' + where.arg(QString::fromLatin1(QTest::currentTestFunction()));
        QCOMPARE(LoginTerminal::loginScriptFolder(), std::optional<QString>(dir));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(dir).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        // The terminal is a process of its own, so its entry may arrive after the call has
        // returned.
        QTRY_VERIFY(!TestFiles::readAll(log).isEmpty());
        const QString started = QString::fromUtf8(TestFiles::readAll(log)).trimmed();
        QCOMPARE(QFileInfo(started).absolutePath(), dir);
        QVERIFY(::stat(QFile::encodeName(started).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        QVERIFY(QDir(m_tmp).isEmpty());
    }

    // Without a terminal the user is told so, with the command to run by hand, and that
    // command logs in with exactly the tool.
    void noTerminalGivesTheCommandToRun()
    {
        // The tool's folder has a quote, a blank and a command substitution in its name. If a
        // shell ever expanded it, a file "pwned" would appear in the working folder, which is
        // checked at the end.
        const QString marker = m_root.path() + u"/ran-by-hand"_s;
        const QString tool = m_root.path() + u"/it's a $(touch pwned)/codex"_s;
        QVERIFY(QDir().mkpath(QFileInfo(tool).path()));
        QVERIFY(TestFiles::writeExecutable(tool, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" +
                                                     QFile::encodeName(marker) + "'\n"));
        std::optional<LoginTerminal::LoginAlert> alert;
        {
            const QByteArray path = qgetenv("PATH");
            // Restores PATH on leaving the block, before the command is run by hand further down.
            const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
            qputenv("PATH", QFile::encodeName(m_tmp)); // no terminal program on it
            alert = LoginTerminal::openLoginTerminal(TestPlatform::workspace(), u"/bin/sh"_s,
                                                     Provider::codex, tool);
        }

        QVERIFY(alert);
        QCOMPARE(alert->message, u"터미널을 열지 못했어요"_s);
        const QString lead =
            u"터미널에서 아래 명령을 실행해 Codex (ChatGPT)에 로그인한 뒤 라몽으로 "
            u"돌아가 '다시 확인'을 누르십시오.\n\n"_s;
        QVERIFY(alert->informativeText.startsWith(lead));
        // Everything after the lead text is the command, exactly as the user would copy it.
        const QString command = alert->informativeText.mid(lead.size());
        QCOMPARE(scripts().size(), 1);
        QCOMPARE(command,
                 u"sh "_s + LoginTerminal::shellQuote(folder() + u'/' + scripts().first()));

        QProcess byHand;
        byHand.setWorkingDirectory(m_tmp);
        // Runs the command the way a user would type it, through a shell, so its quoting is put to
        // the test too.
        byHand.start(u"/bin/sh"_s, {u"-c"_s, command});
        QVERIFY(byHand.waitForFinished(20000));
        // The tool wrote its own path and then its arguments, one per line: it was started under
        // the right name with "login" and nothing else.
        QCOMPARE(TestFiles::readAll(marker), QFile::encodeName(tool) + "\nlogin\n");
        QVERIFY(QDir(m_tmp).isEmpty());
    }

    // The script runs in a terminal under the user's login shell and must start exactly the
    // tool, nothing else, whatever its folder is called and whichever shell logs in.
    void scriptRunsExactlyTheToolUnderEachLoginShell_data()
    {
        QTest::addColumn<QString>("shell");
        // A shell that is not installed gives an empty path, and its row is skipped.
        for (const char* name : {"bash", "dash", "fish", "zsh"})
            QTest::newRow(name) << QStandardPaths::findExecutable(QString::fromLatin1(name));
    }

    void scriptRunsExactlyTheToolUnderEachLoginShell()
    {
        QFETCH(QString, shell);
        if (shell.isEmpty())
            QSKIP("this login shell is not installed here");
        // A separate home for each shell keeps the marker and the start-up files of one row out of
        // the next.
        const QString home = m_root.path() + u"/home-"_s + QFileInfo(shell).fileName();
        const QString work = home + QStringLiteral("/work");
        const QString marker = home + QStringLiteral("/ran");
        // fish reads \' inside single quotes as an escaped quote: with the path quoted for it,
        // this folder name ended the quoted word early and ran "touch pwned0".
        const QString toolDir =
            work + QStringLiteral("/it's $(touch pwned1) `touch pwned2` a\\'; touch pwned0; #");
        QVERIFY(QDir().mkpath(toolDir));
        const QString tool = toolDir + QStringLiteral("/codex");
        // Writes its own path, its arguments and the value of RUK_PROFILE, each on a line, so one
        // file shows what was started, how and in which environment.
        QVERIFY(TestFiles::writeExecutable(
            tool, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" \"$RUK_PROFILE\" > '" +
                      QFile::encodeName(marker) + "'\n"));
        // Each login shell's own start-up file: the tool runs in the login environment.
        QVERIFY(QDir().mkpath(home + u"/.config/fish"_s));
        // As login shells, dash reads .profile, bash prefers .bash_profile and zsh reads
        // .zprofile.
        for (const QString& profile : {u".profile"_s, u".bash_profile"_s, u".zprofile"_s})
            QVERIFY(
                TestFiles::writeExecutable(home + u'/' + profile, "export RUK_PROFILE=login\n"));
        QVERIFY(TestFiles::writeExecutable(home + u"/.config/fish/config.fish"_s,
                                           "set -gx RUK_PROFILE login\n"));
        // A stand-in terminal that runs its command in the work folder, out of sight.
        const QString terminal = home + QStringLiteral("/terminal");
        // Drops the -e option and replaces itself with the command. HOME and XDG_CONFIG_HOME are
        // set for that command alone, so the login shell finds the start-up files written above.
        QVERIFY(TestFiles::writeExecutable(
            terminal, "#!/bin/sh\n[ \"$1\" = -e ] && shift\ncd '" + QFile::encodeName(work) +
                          "' && HOME='" + QFile::encodeName(home) + "' XDG_CONFIG_HOME='" +
                          QFile::encodeName(home) +
                          "/.config' exec \"$@\" >/dev/null 2>&1 </dev/null\n"));
        qputenv("TERMINAL", QFile::encodeName(terminal));

        QCOMPARE(LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell, Provider::codex,
                                                  tool),
                 std::nullopt);

        // The shell creates the marker before printf fills it, so its existence is awaited first
        // and its full content is polled for afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        // The first "login" is the argument given to codex; the second is RUK_PROFILE, set only by
        // the start-up file.
        QTRY_COMPARE(TestFiles::readAll(marker), QFile::encodeName(tool) + "\nlogin\nlogin\n");
        // A command that slipped out of the folder's name would have left its "pwned" file in the
        // work folder, where the terminal runs. The tool's folder must likewise still hold only
        // the tool.
        QCOMPARE(QDir(work).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(toolDir).entryList(QDir::Files), QStringList{u"codex"_s});
    }
};

QTEST_GUILESS_MAIN(TestLoginTerminal)
#include "tst_LoginTerminal.moc"
