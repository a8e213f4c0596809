/*
 * Runs the app's --test-connect mode against small shell scripts posing as claude, codex and
 * gemini, and compares its report, exit code and stderr word for word. Before each test or data
 * row a new app object with a fresh home is set up; the test writes scripts into that home, runs
 * the mode and reads back what was printed. Other cases start the mode as a background job of a
 * terminal and beside a running copy. Since the home starts without these tools, a tool counts as
 * missing unless the test itself writes it.
 */
#include "RealApp.h"
#include "TestFiles.h"
#include "platform/linux/LoginShell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// Stand-ins for the real tools, speaking the same arguments and channels.
const QByteArray claudeAnswers = R"(#!/bin/sh
cat >/dev/null
pwd > "$HOME/claude-cwd"
printf '  연결됨  \n'
)";
// Fails as long as the option is among its arguments, so a reported answer proves a second run
// without it.
const QByteArray claudeRejectsLeanOptions = R"(#!/bin/sh
cat >/dev/null
for a in "$@"; do
  [ "$a" = --strict-mcp-config ] && { echo "error: unknown option '--strict-mcp-config'" >&2; exit 1; }
done
echo 연결됨
)";
// The answer goes only into the file named after -o; a report built from stdout would show the
// chatter instead.
const QByteArray codexAnswersInItsFile = R"(#!/bin/sh
cat >/dev/null
echo "progress chatter"
while [ $# -gt 0 ]; do [ "$1" = -o ] && printf '연결됨\n' > "$2"; shift; done
)";
// What it writes to stderr is expected in the report unchanged, behind the failure mark.
const QByteArray codexFails = R"(#!/bin/sh
cat >/dev/null
echo "stream error: model overloaded" >&2
exit 3
)";
const QByteArray geminiAnswers = R"(#!/bin/sh
echo 연결됨
)";
// Only the first of these three lines may reach the report.
const QByteArray geminiAnswersAtLength = R"(#!/bin/sh
printf '연결됨\n연결 테스트에 답했습니다.\n더 할 말\n'
)";
// Unlike codexFails, this stderr text must not appear: the report has the app's own Korean
// sentence about logging in.
const QByteArray geminiWantsLogin = R"(#!/bin/sh
echo "Please log in to continue" >&2
exit 1
)";

// Start-up files of the common login shells: noise first, then the tool's folder on PATH.
const QByteArray noisyProfile = R"(echo "Welcome to this machine"
echo "/not/the/tool"
echo "noise on stderr" >&2
export PATH="$HOME/only-in-profile:$PATH"
)";

} // namespace

class TestTestConnect : public QObject {
    Q_OBJECT
private:
    // Set only between init() and cleanup(), so home() and testConnect() must not be called
    // outside a running test.
    std::unique_ptr<RealApp> m_app;

    QString home() const { return m_app->home(); }

    CommandRun testConnect(const QStringList& extra = {})
    {
        return m_app->run(QStringList{u"--test-connect"_s} + extra, 60000);
    }

private slots:
    void init()
    {
        // A new home for each data row keeps one row's scripts and start-up files out of the next.
        m_app = std::make_unique<RealApp>(RealApp::Home::fresh);
        QVERIFY(m_app->isValid());
        // No display, no session bus, no platform choice: the test mode must need none of
        // them; its folders are the ones below HOME.
        for (const QString& name :
             {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"DBUS_SESSION_BUS_ADDRESS"_s, u"XDG_DATA_HOME"_s,
              u"XDG_CONFIG_HOME"_s})
            m_app->environment().remove(name);
        // The tests check that this file does not exist afterwards: the mode must report on stdout
        // without logging an alert.
        m_app->environment().insert(u"RUK_TEST_ALERT_LOG"_s, home() + u"/alerts.jsonl"_s);
        m_app->environment().insert(u"RUK_TEST_ALERT_AUTOCLOSE_MS"_s, u"300"_s);
    }

    void cleanup() { m_app.reset(); }

    // An empty script means the tool is not installed. Qt Test calls this before init(), when
    // there is no app and no home yet, so the expected text carries placeholders that the test
    // fills in later.
    void printsOneLinePerTool_data()
    {
        QTest::addColumn<QByteArray>("claude");
        QTest::addColumn<QByteArray>("codex");
        QTest::addColumn<QByteArray>("gemini");
        QTest::addColumn<bool>("geminiOnlyInProfile");
        QTest::addColumn<QString>("expected"); // {bin} and {profile} stand for the folders

        QTest::newRow("none installed") << QByteArray() << QByteArray() << QByteArray() << false
                                        << u"claude: 설치 안 됨\n"
                                           "codex: 설치 안 됨\n"
                                           "gemini: 설치 안 됨\n"_s;
        QTest::newRow("one answers, one fails, one missing")
            << claudeAnswers << codexFails << QByteArray() << false
            << u"claude: 연결됨 ({bin}/claude) → 연결됨\n"
               "codex: 실패 ({bin}/codex) → stream error: model overloaded\n"
               "gemini: 설치 안 됨\n"_s;
        QTest::newRow("all answer, gemini found through the login shell")
            << claudeAnswers << codexAnswersInItsFile << geminiAnswers << true
            << u"claude: 연결됨 ({bin}/claude) → 연결됨\n"
               "codex: 연결됨 ({bin}/codex) → 연결됨\n"
               "gemini: 연결됨 ({profile}/gemini) → 연결됨\n"_s;
        QTest::newRow("claude retried without the lean options, gemini wants a login")
            << claudeRejectsLeanOptions << QByteArray() << geminiWantsLogin << false
            << u"claude: 연결됨 ({bin}/claude) → 연결됨\n"
               "codex: 설치 안 됨\n"
               "gemini: 실패 ({bin}/gemini) → Gemini CLI 로그인이 필요해요.\n"_s;
        QTest::newRow("answer of several lines: its first")
            << QByteArray() << QByteArray() << geminiAnswersAtLength << false
            << u"claude: 설치 안 됨\n"
               "codex: 설치 안 됨\n"
               "gemini: 연결됨 ({bin}/gemini) → 연결됨\n"_s;
    }

    void printsOneLinePerTool()
    {
        QFETCH(QByteArray, claude);
        QFETCH(QByteArray, codex);
        QFETCH(QByteArray, gemini);
        QFETCH(bool, geminiOnlyInProfile);
        QFETCH(QString, expected);

        const QString bin = home() + u"/.local/bin"_s;
        const QString profile = home() + u"/only-in-profile"_s;
        if (geminiOnlyInProfile) {
            const QString shell = QFileInfo(LoginShell::path()).fileName();
            // Other shells, fish for example, would not read the files written below, and gemini
            // would stay unfound for a reason that is not the app's.
            if (!QStringList{u"bash"_s, u"sh"_s, u"dash"_s, u"zsh"_s}.contains(shell))
                QSKIP("the login shell here reads start-up files this test does not write");
            // bash reads .bash_profile, sh and dash read .profile, and zsh reads .zprofile;
            // whichever runs, it prints the same noise before extending PATH.
            for (const QString& name : {u".bash_profile"_s, u".profile"_s, u".zprofile"_s})
                QVERIFY(TestFiles::writeExecutable(home() + u'/' + name, noisyProfile));
        }
        const QList<std::pair<QString, QByteArray>> tools = {
            {u"claude"_s, claude}, {u"codex"_s, codex}, {u"gemini"_s, gemini}};
        for (const auto& [name, script] : tools) {
            if (!script.isEmpty())
                QVERIFY(TestFiles::writeExecutable(
                    (name == u"gemini" && geminiOnlyInProfile ? profile : bin) + u'/' + name,
                    script));
        }

        const CommandRun run = testConnect();
        // A failed or missing tool is a result to report, not an error of the mode, so the exit
        // code is 0 in every row.
        QCOMPARE(run.exitCode, 0);
        // Comparing the whole output also catches leaks: the profile's greeting, its
        // "/not/the/tool" line or codex's chatter would each break the match.
        QCOMPARE(run.out,
                 QString(expected).replace(u"{bin}"_s, bin).replace(u"{profile}"_s, profile));
        QCOMPARE(run.err, QString());
        QVERIFY(!QFileInfo::exists(home() + u"/alerts.jsonl"_s));

        // The tools run in the data folder.
        if (claude == claudeAnswers) {
            // Written by the claudeAnswers script through pwd, so just the rows using it can be
            // checked. With XDG_DATA_HOME removed in init(), the data folder falls under
            // .local/share.
            QFile cwd(home() + u"/claude-cwd"_s);
            QVERIFY(cwd.open(QIODevice::ReadOnly));
            QCOMPARE(cwd.readAll().trimmed(), QFile::encodeName(home() + u"/.local/share/Ruk"_s));
        }
    }

    void optionIsFoundAnywhereAndOnlyWhole()
    {
        QVERIFY(TestFiles::writeExecutable(home() + u"/.local/bin/gemini"_s, geminiAnswers));
        // The bare word "test-connect", the unknown "extra" and the other option must change
        // neither the report nor the exit code.
        const CommandRun run = testConnect({u"--onboarding"_s, u"test-connect"_s, u"extra"_s});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"claude: 설치 안 됨\ncodex: 설치 안 됨\ngemini: 연결됨 ("_s + home() +
                              u"/.local/bin/gemini) → 연결됨\n"_s);
        QCOMPARE(run.err, QString());
    }

    void runsAsABackgroundJobOfATerminal()
    {
        // "ramong --test-connect &" typed into a terminal: the interactive login shell of the
        // search must not reach for that terminal, which stops a background job with SIGTTIN.
        const QString script = QStandardPaths::findExecutable(u"script"_s);
        const QString bash = QStandardPaths::findExecutable(u"bash"_s);
        if (script.isEmpty() || bash.isEmpty())
            QSKIP("needs script(1) for a terminal and bash for its job control");
        const QString job = home() + u"/job.sh"_s;
        const QByteArray dir = QFile::encodeName(home());
        // "set -m" gives the job its own process group, led by the pid in $!. That pid is saved
        // before the wait, so the guard below can find the job even if it never ends; the wait
        // then passes on the job's exit status.
        QVERIFY(TestFiles::writeExecutable(
            job, "#!" + QFile::encodeName(bash) + "\nset -m\n'" +
                     QFile::encodeName(RealApp::binary()) + "' --test-connect < /dev/null > '" +
                     dir + "/out' 2>&1 &\necho $! > '" + dir + "/job.pid'\nwait $!\n"));
        QProcess terminal;
        terminal.setProcessEnvironment(m_app->environment());
        // With -e, script(1) returns the exit status of the command, which the check below relies
        // on; its own recording goes to /dev/null.
        terminal.start(script, {u"-qec"_s, job, u"/dev/null"_s});
        // A stopped job would outlive the test; the job leads its own process group.
        auto endJob = qScopeGuard([&] {
            QFile file(home() + u"/job.pid"_s);
            const int pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
            // A missing or unreadable pid file gives 0, and kill() with 0 or -1 would hit the
            // test's own group or every process it may signal.
            if (pid > 1)
                ::kill(-pid, SIGKILL);
        });
        QVERIFY(terminal.waitForFinished(30000));
        QCOMPARE(terminal.exitCode(), 0); // 128 + SIGTTIN for a stopped job
        // The shell has waited for the job by now, so its pid may already belong to another
        // process.
        endJob.dismiss();
        QFile out(home() + u"/out"_s);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(out.readAll()),
                 u"claude: 설치 안 됨\ncodex: 설치 안 됨\ngemini: 설치 안 됨\n"_s);
    }

    void runsWhileAnotherCopyRuns()
    {
        // The resident copy needs a platform because init() removed the display; the setting is
        // taken out again so the second run has to do without one.
        m_app->environment().insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QVERIFY(m_app->start());
        m_app->environment().remove(u"QT_QPA_PLATFORM"_s);

        const CommandRun run = testConnect();
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"claude: 설치 안 됨\ncodex: 설치 안 됨\ngemini: 설치 안 됨\n"_s);
        QCOMPARE(run.err, QString());
        QVERIFY(!QFileInfo::exists(home() + u"/alerts.jsonl"_s));
        // The short run must neither replace the resident copy nor make it quit.
        QVERIFY(m_app->isRunning());
        QVERIFY(m_app->terminate(5000));
    }
};

QTEST_GUILESS_MAIN(TestTestConnect)
#include "tst_TestConnect.moc"
