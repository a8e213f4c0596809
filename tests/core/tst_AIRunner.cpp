/*
 * Runs AIRunner against small shell scripts that take the place of the real command-line tools,
 * and checks what each script received, what came back and what was left behind. Each test writes
 * a script into a temporary home made just before it, passes its path to a run, and then reads the
 * files in which the script noted its arguments, input, environment or process ids. The error and
 * answer in the RunResult are compared with exact texts. Around that, counts of descriptors,
 * threads and scratch files, and polls of /proc, show whether a run cleans up after success,
 * failure, time-out and quitting.
 */
#include "TemporaryHome.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "core/AppInfo.h"
#include "core/tools/AIRunner.h"
#include "platform/ProcessLauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Meant for before-and-after comparisons, not absolute numbers: listing /proc/self/fd needs a
// descriptor of its own, which is counted both times and so cancels out.
int countEntries(const char* directory)
{
    // QDir::System is needed because many entries of /proc/self/fd are links to pipes, sockets or
    // devices, which the other filters would leave out.
    return int(QDir(QString::fromLatin1(directory))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

// Whether a process is gone for good: no entry at all, or (for an orphan whose new parent
// does not reap) a zombie that no longer runs.
bool processEnded(qint64 pid, bool allowZombie)
{
    // The answer is a snapshot, so most callers poll it through waitUntil. Direct calls are made
    // only where an earlier call has already waited for the process.
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The line reads "pid (name) state ...", and the name may itself hold blanks or brackets, so
    // the search is for the last bracket. In "123 (sh) Z 1" it is at index 7 and the state is the
    // one character at index 9.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // With allowZombie false a zombie still counts as running, which is how the tests notice a
    // child of this process that was not reaped. An empty read leaves close at -1 and gives false.
    return allowZombie && close > 0 && line.mid(close + 2, 1) == "Z";
}

// Reads back the argument list written by recorder(). Splitting at NUL rather than at line ends
// keeps arguments that contain line breaks whole.
QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result = QString::fromUtf8(file.readAll()).split(u'\0');
    // Each argument is followed by a NUL, so the split leaves one empty piece at the end. Only
    // that one is dropped: "a\0\0b\0" gives "a", "", "b", and an empty argument in the middle
    // survives.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// A missing file and an empty one both give an empty string. Callers that read a process id
// therefore check that it is above 0, since an empty text converts to 0.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Qt Test runs init() before and cleanup() after every data row, so no row sees the files of
// another. The _data functions run before init(), when m_home is still empty; they must not call
// home(), tool() or recorder().
class TestAIRunner : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> m_home;

    // Dereferences m_home without a check, so it may be called only between init() and cleanup().
    QString home() const { return m_home->path(); }
    QString dataDir() const { return home() + u"/data/Ruk"_s; }

    // A stand-in for a tool: a shell script in the temporary home.
    QString tool(const QString& name, const QByteArray& body)
    {
        // The file name matters as well as the body, because a run puts the folder of the tool at
        // the front of PATH, as environmentIsCleaned() checks. If the script can't be written the
        // returned path is empty and the run that gets it can't find its tool.
        const QString path = home() + u"/tools/"_s + name;
        return TestFiles::writeExecutable(path, "#!/bin/sh\n" + body + '\n') ? path : QString();
    }

    // Records the arguments (NUL-separated), the input and the environment.
    QByteArray recorder() const
    {
        // The folder is put between single quotes in the script, so its path must not contain one.
        // The cat ends only at the end of input, so a run with this script also shows that the
        // runner closes the tool's input after the prompt. The final "done" is the answer the
        // tests expect.
        const QByteArray dir = QFile::encodeName(home());
        return "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + dir + "/args'\n" +
               "cat > '" + dir + "/stdin'\n" + "env > '" + dir + "/env'\n" + "pwd -P > '" + dir +
               "/pwd'\n" + "echo done";
    }

    // Finds the answer files handed to codex after "-o", which are named last-<id>.txt in the data
    // folder. An empty list after a run means its file was removed.
    QStringList scratchFiles() const
    {
        return QDir(dataDir()).entryList({u"last-*"_s}, QDir::Files);
    }

private slots:
    void init()
    {
        // The home must exist before AppInfo is asked, since the comparison below expects a folder
        // inside it.
        m_home.emplace();
        QVERIFY(m_home->isValid());
        // The data folder follows the variables at the time of the call.
        QCOMPARE(AppInfo::dataDir(), dataDir());
    }

    // Destroys the home of this row; init() makes a new one for the next.
    void cleanup() { m_home.reset(); }

    void providersWithoutToolStartNothing_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::newRow("web") << Provider::web;
        QTest::newRow("none") << Provider::none;
    }
    void providersWithoutToolStartNothing()
    {
        QFETCH(Provider, provider);
        const QString marker = home() + u"/started"_s;
        // The script leaves a marker as soon as it starts. The missing marker then proves that the
        // provider was refused before any process was launched, which the error text alone would
        // not show.
        const QString path = tool(u"claude"_s, "touch '" + QFile::encodeName(marker) + "'");
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), provider, path, u"x"_s, 5, true);
        QCOMPARE(result.error, AIError::failed(u"CLI 가 아닌 AI 예요"_s));
        QVERIFY(!QFile::exists(marker));
    }

    void argumentsAndInput_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<bool>("lean");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("promptOnInput");
        const QString prompt = u"할 일: 전화\n둘째 줄 & = #"_s;
        const QStringList claude = {
            u"-p"_s,   u"--model"_s,        u"haiku"_s,     u"--output-format"_s,
            u"text"_s, u"--allowedTools"_s, u"WebSearch"_s, u"WebFetch"_s};
        // The lean form adds seven arguments to the eight plain ones, which gives the 15 that
        // later tests count. The value after --setting-sources is an empty string and must reach
        // the tool as an argument of its own; if it were dropped, --system-prompt would be taken
        // as the value.
        QTest::newRow("claude lean")
            << Provider::claude << true
            << (claude +
                QStringList{
                    u"--tools"_s, u"WebSearch,WebFetch"_s, u"--strict-mcp-config"_s,
                    u"--setting-sources"_s, QString(), u"--system-prompt"_s,
                    u"너는 할 일의 처리 방법을 한국어로 간결하게 알려 주는 도우미야. 최신 정보가 필요하면 웹에서 찾아봐."_s})
            << true;
        QTest::newRow("claude plain") << Provider::claude << false << claude << true;
        // "OUTPUT" holds the place of a path that differs on every run; the test checks the real
        // path against a pattern and then puts this word in its place. The last "-" is an argument
        // too.
        QTest::newRow("codex") << Provider::codex << true
                               << QStringList{u"exec"_s,        u"--skip-git-repo-check"_s,
                                              u"--ephemeral"_s, u"-s"_s,
                                              u"read-only"_s,   u"-o"_s,
                                              u"OUTPUT"_s,      u"-"_s}
                               << true;
        // The argument after -p is a fixed phrase that points to the request above it; the request
        // itself arrives on the input.
        QTest::newRow("gemini") << Provider::gemini << true
                                << QStringList{u"-p"_s, u"위 요청에 답해 줘."_s} << true;
    }
    void argumentsAndInput()
    {
        QFETCH(Provider, provider);
        QFETCH(bool, lean);
        QFETCH(QStringList, expected);
        QFETCH(bool, promptOnInput);
        // Has a line break, non-ASCII text and characters with a meaning in shells or queries, so
        // any quoting or re-encoding on the way to the tool would show in the comparison.
        const QString prompt = u"할 일: 전화\n둘째 줄 & = #"_s;
        const QString path = tool(rawValue(provider), recorder());
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), provider, path, prompt, 30, lean);
        QVERIFY2(result.ok(),
                 qPrintable(result.error ? result.error->errorDescription() : QString()));
        QCOMPARE(result.answer, u"done"_s);

        QStringList args = lines(home() + u"/args"_s);
        // The size is compared first because args[6] is read right after; with a shorter list that
        // index would be out of range.
        if (provider == Provider::codex) {
            QCOMPARE(args.size(), expected.size());
            // The data folder is escaped since a path may hold characters that mean something in a
            // pattern, such as a dot. The rest asks for an upper-case UUID without braces.
            static const QRegularExpression output(
                u"^%1/last-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.txt$"_s
                    .arg(QRegularExpression::escape(dataDir())));
            QVERIFY2(output.match(args[6]).hasMatch(), qPrintable(args[6]));
            args[6] = u"OUTPUT"_s;
        }
        QCOMPARE(args, expected);
        QCOMPARE(readText(home() + u"/stdin"_s), promptOnInput ? prompt : QString());
        // Both sides are made canonical because the temporary folder may be reached through a
        // symbolic link, while pwd -P prints the resolved path.
        QCOMPARE(QFileInfo(readText(home() + u"/pwd"_s).trimmed()).canonicalFilePath(),
                 QFileInfo(dataDir()).canonicalFilePath());
        QVERIFY(scratchFiles().isEmpty());
    }

    void environmentIsCleaned_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::newRow("claude") << Provider::claude;
        QTest::newRow("gemini") << Provider::gemini;
    }
    void environmentIsCleaned()
    {
        QFETCH(Provider, provider);
        // Together with the names to keep, these pin down how names are matched: case counts
        // (gemini_x stays), the word must be at the start (MY_CLAUDE stays), and GOOGLE_API_KEY
        // goes while GOOGLE_CLOUD_PROJECT stays, so there is no blanket rule for GOOGLE_.
        const QList<QByteArray> removed = {"GEMINI_X",          "GEMINI_CLI_TRUST_WORKSPACE",
                                           "ANTHROPIC_API_KEY", "CLAUDE_CONFIG_DIR",
                                           "CLAUDECODE",        "OPENAI_API_KEY",
                                           "CODEX_HOME",        "GOOGLE_API_KEY"};
        const QList<QByteArray> kept = {"gemini_x", "GOOGLE_CLOUD_PROJECT", "MY_CLAUDE",
                                        "RUK_TEST_KEPT"};
        // Set in this process, from which a tool would inherit them unless the run removes them.
        for (const QByteArray& name : removed + kept)
            qputenv(name.constData(), "set-by-user");
        // A failing QVERIFY or QCOMPARE returns from the function at once, so the clean-up hangs
        // on the scope. Otherwise the variables would leak into the tests that follow.
        const auto unset = qScopeGuard([&] {
            for (const QByteArray& name : removed + kept)
                qunsetenv(name.constData());
        });
        const QString path = tool(rawValue(provider), recorder());
        QVERIFY(AIRunner::run(TestPlatform::launcher(), provider, path, u"x"_s, 30, true).ok());

        QMap<QString, QString> seen;
        // Only the first "=" separates name from value; section(u'=', 1) keeps any further ones,
        // so "A=b=c" gives "A" and "b=c".
        for (const QString& line : readText(home() + u"/env"_s).split(u'\n', Qt::SkipEmptyParts))
            seen.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        for (const QByteArray& name : removed) {
            // The one name that is removed and then set again: gemini must see the runner's own
            // "true", not the "set-by-user" put there above.
            if (provider == Provider::gemini && name == "GEMINI_CLI_TRUST_WORKSPACE")
                QCOMPARE(seen.value(QString::fromLatin1(name)), u"true"_s);
            else
                QVERIFY2(!seen.contains(QString::fromLatin1(name)), name.constData());
        }
        for (const QByteArray& name : kept)
            QCOMPARE(seen.value(QString::fromLatin1(name)), u"set-by-user"_s);
        QCOMPARE(seen.value(u"HOME"_s), home());
        // The folder of the tool comes first, then the user's own programs, then the system
        // folders. The order is part of the check, because the first match in PATH wins.
        QCOMPARE(
            seen.value(u"PATH"_s),
            home() + u"/tools:"_s + home() +
                u"/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"_s);
    }

    void classification_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<AIError>>("error");
        // Wraps the error in an optional so that its type is exactly that of the "error" column;
        // QTest needs the types to match.
        const auto failed = [](const QString& m) { return std::optional(AIError::failed(m)); };
        const std::optional<AIError> none;
        QTest::newRow("answer trimmed")
            << Provider::claude << QByteArray("printf '  연결됨 \\n\\n'") << u"연결됨"_s << none;
        // The word "login" on stderr must not turn a run into a login error when the tool exits
        // with 0 and has answered.
        QTest::newRow("answer despite noise on stderr")
            << Provider::claude << QByteArray("echo 'warning: login soon' >&2; echo 답") << u"답"_s
            << none;
        // Exit status 0 is not enough for success: an answer that is empty after trimming is a
        // failure, and with no text to show the message falls back to the exit status.
        QTest::newRow("only blanks, status 0")
            << Provider::claude << QByteArray("printf '  \\n \\n'") << QString()
            << failed(u"종료 코드 0"_s);
        QTest::newRow("login on stderr")
            << Provider::codex << QByteArray("echo 'Please LOGIN first' >&2; exit 1") << QString()
            << std::optional(AIError::needsLogin(Provider::codex));
        // Here the hint is on stdout and is the bare number 401, so both streams have to be
        // searched and not only for words.
        QTest::newRow("401 on stdout")
            << Provider::claude << QByteArray("echo 'HTTP 401'; exit 1") << QString()
            << std::optional(AIError::needsLogin(Provider::claude));
        QTest::newRow("last three lines of ten")
            << Provider::claude
            << QByteArray(
                   "for i in 1 2 3 4 5 6 7 8 9 10; do echo \"line $i\" >&2; echo; done; exit 1")
            << QString() << failed(u"line 8\nline 9\nline 10"_s);
        // With nothing on stderr the message is built from stdout in the same way: a, b, c, d
        // without the blank lines leaves b, c, d.
        QTest::newRow("error on stdout only")
            << Provider::gemini << QByteArray("printf 'a\\n\\nb\\n\\nc\\nd\\n'; exit 2")
            << QString() << failed(u"b\nc\nd"_s);
        QTest::newRow("stderr preferred over stdout")
            << Provider::gemini << QByteArray("echo out; echo err >&2; exit 2") << QString()
            << failed(u"err"_s);
        QTest::newRow("silent failure")
            << Provider::codex << QByteArray("exit 3") << QString() << failed(u"종료 코드 3"_s);
        // The shell kills itself with signal 9, and the message carries the signal number itself,
        // not the 137 that a shell would report for it.
        QTest::newRow("killed by a signal")
            << Provider::codex << QByteArray("kill -9 $$") << QString() << failed(u"종료 코드 9"_s);
        QTest::newRow("claude without login")
            << Provider::claude << QByteArray("echo 'Not logged in · Please run /login'; exit 1")
            << QString() << std::optional(AIError::needsLogin(Provider::claude));
        QTest::newRow("codex without login")
            << Provider::codex
            << QByteArray("echo 'Error: Not logged in. Run `codex login` or set CODEX_API_KEY.' "
                          ">&2; exit 1")
            << QString() << std::optional(AIError::needsLogin(Provider::codex));
        // "Not logged in" does not contain "login", so this wording has to be recognised by
        // itself. The two rows before it would pass on the word "login" alone.
        QTest::newRow("bare not logged in")
            << Provider::codex << QByteArray("echo 'Not logged in' >&2; exit 1") << QString()
            << std::optional(AIError::needsLogin(Provider::codex));
        // The message names neither a login nor 401, and it is wrapped in colour codes; it must
        // still lead to the login error.
        QTest::newRow("gemini without auth method")
            << Provider::gemini
            << QByteArray("printf '\\033[31mPlease set an Auth method in your "
                          "settings.json\\033[0m\\n' >&2; exit 41")
            << QString() << std::optional(AIError::needsLogin(Provider::gemini));
        // Covers three kinds of sequence: a window title ended by BEL, colours, and the three-byte
        // choice of a character set. After the last one "end" follows directly, so removing a byte
        // too many or too few would change "boom end".
        QTest::newRow("escape sequences removed")
            << Provider::gemini
            << QByteArray(
                   "printf '\\033]0;title\\007\\033[1;31mboom\\033[0m \\033(Bend\\n' >&2; exit 1")
            << QString() << failed(u"boom end"_s);
        QTest::newRow("escape sequences removed from the answer")
            << Provider::gemini << QByteArray("printf '\\033[32m연결됨\\033[0m\\n'") << u"연결됨"_s
            << none;
        // The octal 377 is a byte that can't occur in UTF-8. On stdout it becomes U+FFFD and the
        // rest of the answer is kept, unlike in an answer file, where such bytes make the run use
        // stdout instead.
        QTest::newRow("invalid UTF-8 replaced")
            << Provider::claude << QByteArray("printf 'a\\377b\\n'") << u"a\uFFFDb"_s << none;
    }
    void classification()
    {
        QFETCH(Provider, provider);
        QFETCH(QByteArray, body);
        QFETCH(QString, answer);
        QFETCH(std::optional<AIError>, error);
        const RunResult result = AIRunner::run(TestPlatform::launcher(), provider,
                                               tool(rawValue(provider), body), u"x"_s, 30, true);
        // Both fields are compared in every row, so a failed run must also leave the answer empty
        // rather than pass on what the tool printed.
        QCOMPARE(result.error, error);
        QCOMPARE(result.answer, answer);
    }

    void errorDescriptions()
    {
        QCOMPARE(AIError::needsLogin(Provider::codex).errorDescription(),
                 u"Codex (ChatGPT) 로그인이 필요해요."_s);
        // The message of a failure is shown as it is, without a prefix.
        QCOMPARE(AIError::failed(u"boom"_s).errorDescription(), u"boom"_s);
        QCOMPARE(AIError::timeout().errorDescription(), u"응답이 너무 오래 걸려서 멈췄어요."_s);
    }

    void codexOutputFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answer");
        // The path follows "-o"; progress goes to stdout.
        const QByteArray writeFile =
            "out=; prev=; for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n";
        // The loop in the script remembers the previous argument and takes the one after "-o" as
        // the path. Both sources hold text here, and the file wins; its text is trimmed like
        // stdout.
        QTest::newRow("file preferred")
            << (writeFile + "echo 'progress…'; printf '  파일의 답\\n' > \"$out\"")
            << u"파일의 답"_s;
        // The script ignores "-o", as a tool might that ends without writing its file; that alone
        // must not make the run fail.
        QTest::newRow("no file, stdout used")
            << QByteArray("echo 'stdout answer'") << u"stdout answer"_s;
        // The bytes 377 and 376 are not valid UTF-8, so the whole file is passed over rather than
        // read with replacement characters.
        QTest::newRow("file not UTF-8, stdout used")
            << (writeFile + "echo 'stdout answer'; printf '\\377\\376' > \"$out\"")
            << u"stdout answer"_s;
    }
    void codexOutputFile()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, answer);
        const RunResult result = AIRunner::run(TestPlatform::launcher(), Provider::codex,
                                               tool(u"codex"_s, body), u"x"_s, 30, true);
        QVERIFY(result.ok());
        QCOMPARE(result.answer, answer);
        QVERIFY(scratchFiles().isEmpty());
    }

    void launchFailure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << u"/nonexistent/claude"_s << u"No such file or directory"_s;
        // "NOEXEC" is only a mark: the script needs the temporary home, which does not exist yet
        // when the rows are built, so the test itself creates it.
        QTest::newRow("not executable") << u"NOEXEC"_s << u"Permission denied"_s;
    }
    void launchFailure()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        if (path == u"NOEXEC"_s) {
            path = tool(u"claude"_s, "echo hi");
            // Leaves read and write but no execute permission, so the file is found and starting
            // it is what fails.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            // For root the missing permission may not count; then there is no failure to observe
            // and the row is skipped.
            if (::geteuid() == 0 && ::access(QFile::encodeName(path).constData(), X_OK) == 0)
                QSKIP("this user may execute any file");
        }
        // Taken before the run so that pipes opened for a tool that never started are noticed if
        // they stay open.
        const int fds = countEntries("/proc/self/fd");
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), Provider::claude, path, u"x"_s, 30, true);
        QCOMPARE(result.error, AIError::failed(message));
        QCOMPARE(countEntries("/proc/self/fd"), fds);
        QVERIFY(scratchFiles().isEmpty());
    }

    void timeoutReturnsAtOnceAndEndsTheGroup_data()
    {
        QTest::addColumn<QByteArray>("helper");
        QTest::newRow("helper ends on SIGTERM") << QByteArray("sleep 300");
        QTest::newRow("helper ignores SIGTERM")
            << QByteArray("sh -c 'trap \"\" TERM; while :; do sleep 1; done'");
    }
    void timeoutReturnsAtOnceAndEndsTheGroup()
    {
        QFETCH(QByteArray, helper);
        const QByteArray dir = QFile::encodeName(home());
        // Like codex and gemini: a second process that holds the pipes open. The tool
        // itself ignores SIGTERM too, so only the group-wide SIGKILL ends it.
        const QString path =
            tool(u"codex"_s, "trap '' TERM\n" + helper + " &\necho $! > '" + dir +
                                 "/helper'\necho $$ > '" + dir +
                                 "/tool'\nout=; prev=; for a in \"$@\"; do [ \"$prev\" = -o ] && "
                                 "out=$a; prev=$a; done\n" +
                                 "echo partial > \"$out\"\necho partial\nwait; sleep 300");
        // The baselines are taken before the run. Descriptors are compared as soon as it returns,
        // but threads are polled for later, since ending the tool may go on after the caller has
        // its result.
        const int threads = countEntries("/proc/self/task");
        const int fds = countEntries("/proc/self/fd");
        QElapsedTimer timer;
        timer.start();
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), Provider::codex, path, u"x"_s, 0.5, true);
        QCOMPARE(result.error, AIError::timeout());
        // The tool had already printed "partial", but a timed-out run must not present that as an
        // answer.
        QVERIFY(result.answer.isEmpty());
        // Returning does not wait for the tool (which would take 300 s).
        QVERIFY2(timer.elapsed() < 20'000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(countEntries("/proc/self/fd"), fds);

        const qint64 toolPid = readText(home() + u"/tool"_s).trimmed().toLongLong();
        const qint64 helperPid = readText(home() + u"/helper"_s).trimmed().toLongLong();
        QVERIFY(toolPid > 0 && helperPid > 0);
        // Our own child must be reaped (no zombie); the orphaned helper belongs to init.
        QVERIFY(TestFiles::waitUntil([&] { return processEnded(toolPid, false); }));
        QVERIFY(TestFiles::waitUntil([&] { return processEnded(helperPid, true); }));
        // Polled, because the answer file may be removed only after the run has returned.
        QVERIFY(TestFiles::waitUntil([&] { return scratchFiles().isEmpty(); }));
        QVERIFY(TestFiles::waitUntil([&] { return countEntries("/proc/self/task") == threads; }));
    }

    void exitingProcessCanFinishTimedOutTools()
    {
        // A process about to exit waits out the grace period, so its SIGKILL is still sent.
        const QByteArray dir = QFile::encodeName(home());
        // Ignores SIGTERM and loops without end, so nothing but SIGKILL ends it.
        const QString path = tool(u"claude"_s, "trap '' TERM\necho $$ > '" + dir +
                                                   "/tool'\nwhile :; do sleep 1; done");
        QCOMPARE(AIRunner::run(TestPlatform::launcher(), Provider::claude, path, u"x"_s, 0.5, true)
                     .error,
                 AIError::timeout());
        // Blocks until the timed-out tool is dealt with. That is why the check below can ask once,
        // without polling, and still demand that the child is reaped.
        TestPlatform::launcher().waitForAbandoned();
        const qint64 toolPid = readText(home() + u"/tool"_s).trimmed().toLongLong();
        QVERIFY(toolPid > 0);
        QVERIFY(processEnded(toolPid, false));
    }

    void exitingProcessEndsRunningTools_data()
    {
        QTest::addColumn<QByteArray>("trap");
        QTest::newRow("tool ends on SIGTERM") << QByteArray();
        // The trap line comes before the helper is started, and an ignored signal stays ignored in
        // child processes, so this one line covers both.
        QTest::newRow("tool and helper ignore SIGTERM") << QByteArray("trap '' TERM\n");
    }
    void exitingProcessEndsRunningTools()
    {
        // A guide still being written when the app quits: nobody would read its answer or
        // enforce its deadline once the process is gone.
        QFETCH(QByteArray, trap);
        const QByteArray dir = QFile::encodeName(home());
        const QString path =
            tool(u"codex"_s, trap + "sleep 300 &\necho $! > '" + dir + "/helper'\necho $$ > '" +
                                 dir + "/tool'\nwhile :; do sleep 1; done");
        // Quitting ends the launcher for good, so this test has one of its own.
        const std::unique_ptr<ProcessLauncher> launcher = ProcessLauncher::create();
        // Written by the runner thread and read here only after join(), so it needs no lock.
        RunResult result;
        std::thread runner(
            [&] { result = AIRunner::run(*launcher, Provider::codex, path, u"x"_s, 300, true); });
        const auto pidIn = [&](const char* name) {
            return readText(home() + u'/' + QLatin1StringView(name)).trimmed().toLongLong();
        };
        // endRunning() must find a tool that is really running. Waiting for both ids makes sure
        // that the tool and its helper have started, and that the ids can be read later.
        QVERIFY(TestFiles::waitUntil([&] { return pidIn("tool") > 0 && pidIn("helper") > 0; }));
        QElapsedTimer timer;
        timer.start();
        // Called from this thread while run() is still busy in the other one; it has to make that
        // run return, or the join below would last until the limit of 300 s.
        launcher->endRunning();
        runner.join();
        QVERIFY2(timer.elapsed() < 20'000, qPrintable(QString::number(timer.elapsed())));
        // The run must fail, but not as a time-out: its own deadline was still far off.
        QVERIFY(!result.ok() && result.error != AIError::timeout());
        // No polling here: once endRunning() and the run have both returned, the tool must already
        // be dead and reaped. The helper is not our child, so it is polled for and may remain as a
        // zombie.
        QVERIFY(processEnded(pidIn("tool"), false));
        QVERIFY(TestFiles::waitUntil([&] { return processEnded(pidIn("helper"), true); }));
        QVERIFY(scratchFiles().isEmpty());
    }

    void toolStartedAfterQuittingBeganNeverRuns()
    {
        // The guide queue's worker may pick the next to-do while the app quits: a tool it
        // starts then would outlive the app, with nobody to read its answer or end it.
        const QByteArray dir = QFile::encodeName(home());
        const QString path = tool(u"codex"_s, "echo $$ > '" + dir + "/tool'\nsleep 300");
        const std::unique_ptr<ProcessLauncher> launcher = ProcessLauncher::create();
        // Nothing is running yet, so the call only puts the launcher into its final state, in
        // which it must refuse to start tools.
        launcher->endRunning();
        QElapsedTimer timer;
        timer.start();
        // The limit of 3 s is longer than the 2 s allowed below, so a run that started the tool
        // and waited for its deadline would fail the check on the time.
        const RunResult result = AIRunner::run(*launcher, Provider::codex, path, u"x"_s, 3, true);
        QVERIFY2(timer.elapsed() < 2'000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!result.ok() && result.error != AIError::timeout());
        // Noting its id is the first thing the script does, so a missing file shows that it did
        // not even begin.
        QVERIFY(!QFile::exists(home() + u"/tool"_s));
        launcher->waitForAbandoned();
    }

    void largeOutputOnBothPipes()
    {
        // 1 MB on stderr first would block a tool whose stderr is not read meanwhile. Both
        // streams at the bound of what is kept, which still counts as an answer.
        const QString path = tool(
            u"claude"_s,
            "head -c 1048576 /dev/zero | tr '\\0' e >&2\nhead -c 1048576 /dev/zero | tr '\\0' a");
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), Provider::claude, path, u"x"_s, 120, true);
        QVERIFY(result.ok());
        // Each "a" is one byte in the pipe and one QChar in the answer, so both have the same
        // length and a single lost byte would show.
        QCOMPARE(result.answer.size(), qsizetype(1048576));
        QVERIFY(result.answer.startsWith(u"aaaa"_s) && result.answer.endsWith(u"aaaa"_s));
    }

    // The runner lives inside the app: a tool that prints without end grew it until it was
    // killed. Past 1 MiB on either stream the tool's group is ended and the run fails.
    void outputPastTheBoundEndsTheTool_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("endless answer")
            << Provider::claude << QByteArray("cat >/dev/null\nyes 가나다");
        QTest::newRow("endless errors") << Provider::gemini << QByteArray("yes 오류 >&2");
        // 1048577 is the bound plus one. The tool ends by itself with status 0, so this row shows
        // that the amount decides, not the exit status or whether the output would ever stop.
        QTest::newRow("one byte over, then exits")
            << Provider::claude
            << QByteArray("cat >/dev/null\nhead -c 1048577 /dev/zero | tr '\\0' a; exit 0");
        // The streams stay short; 2,000,000 bytes go into the answer file. The bound of 1048576
        // has to hold for that file as well.
        QTest::newRow("endless answer file")
            << Provider::codex
            << QByteArray("cat >/dev/null\nout=; prev=; for a in \"$@\"; do [ \"$prev\" = -o ] "
                          "&& out=$a; prev=$a; done\nhead -c 2000000 /dev/zero | tr '\\0' a > "
                          "\"$out\"\necho 진행 중");
    }

    void outputPastTheBoundEndsTheTool()
    {
        QFETCH(Provider, provider);
        QFETCH(QByteArray, body);
        const QByteArray dir = QFile::encodeName(home());
        // The id is noted before the body starts, so it is there even when the tool is killed in
        // the middle of its output.
        const QString path = tool(rawValue(provider), "echo $$ > '" + dir + "/tool'\n" + body);
        QElapsedTimer timer;
        timer.start();
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), provider, path, u"x"_s, 120, true);
        QCOMPARE(result.error, AIError::failed(u"응답이 너무 길어서 멈췄어요."_s));
        // Far below the limit of 120 s, so the run must have been ended by the bound and not by
        // its deadline.
        QVERIFY2(timer.elapsed() < 30'000, qPrintable(QString::number(timer.elapsed())));
        const qint64 toolPid = readText(home() + u"/tool"_s).trimmed().toLongLong();
        QVERIFY(toolPid > 0);
        QVERIFY(TestFiles::waitUntil([&] { return processEnded(toolPid, false); }));
        QVERIFY(TestFiles::waitUntil([&] { return scratchFiles().isEmpty(); }));
    }

    // A tool that has answered and exited is done, even when a helper it started keeps the
    // output open; the helper is ended with it, also one that left the group.
    void helperHoldingThePipesDoesNotHoldTheRun_data()
    {
        QTest::addColumn<QByteArray>("helper");
        QTest::addColumn<bool>("holdsPipes");
        // HELPER stands for a process that writes its pid and then sleeps for 30 seconds.
        QTest::newRow("helper in the group") << QByteArray("HELPER &") << true;
        // An ignored SIGTERM is inherited: only SIGKILL ends this one.
        QTest::newRow("helper ignoring SIGTERM") << QByteArray("trap '' TERM\nHELPER &") << true;
        // setsid moves the helper to a new session and so out of the tool's process group. A
        // signal to the group doesn't reach it, yet it must end as well.
        QTest::newRow("helper in a session of its own") << QByteArray("setsid HELPER &") << true;
        // One open stream is enough to hold up a reader that waits for the end of both.
        QTest::newRow("helper on stderr only") << QByteArray("setsid HELPER >/dev/null &") << true;
        QTest::newRow("helper that closed the pipes")
            << QByteArray("HELPER </dev/null >/dev/null 2>&1 &") << false;
    }

    void helperHoldingThePipesDoesNotHoldTheRun()
    {
        QFETCH(QByteArray, helper);
        QFETCH(bool, holdsPipes);
        // Not every system has setsid; without it the script could not start its helper and would
        // wait for the id file without end.
        if (helper.contains("setsid") && QStandardPaths::findExecutable(u"setsid"_s).isEmpty())
            QSKIP("needs setsid");
        // The helper writes its id and then turns into sleep through exec, which keeps the id, so
        // the noted number is that of the process to be ended. The tool waits until that file has
        // content before it answers; otherwise it could be gone before the helper had started.
        const QByteArray dir = QFile::encodeName(home());
        // The helper's own pid: setsid may fork first, so the helper writes it itself.
        const QByteArray body =
            "cat >/dev/null\n" +
            helper.replace("HELPER", "sh -c 'echo $$ > \"" + dir + "/helper\"; exec sleep 30'") +
            "\nwhile [ ! -s '" + dir + "/helper' ]; do sleep 0.01; done\necho 연결됨";
        const QString path = tool(u"claude"_s, body);
        QElapsedTimer timer;
        timer.start();
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), Provider::claude, path, u"x"_s, 60, true);
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(result.answer, u"연결됨"_s);
        QVERIFY(result.ok());
        // About the grace of a second when a helper holds the pipes, at once otherwise.
        QVERIFY2(elapsed < (holdsPipes ? 5'000 : 1'000), qPrintable(QString::number(elapsed)));
        const qint64 helperPid = readText(home() + u"/helper"_s).trimmed().toLongLong();
        QVERIFY(helperPid > 0);
        QVERIFY(TestFiles::waitUntil([&] { return processEnded(helperPid, true); }));
    }

    // A time-out ends a helper that left the group too, while it holds the tool's pipes.
    void timeoutEndsAHelperThatLeftTheGroup()
    {
        if (QStandardPaths::findExecutable(u"setsid"_s).isEmpty())
            QSKIP("needs setsid");
        const QByteArray dir = QFile::encodeName(home());
        // Unlike in the test before, the tool does not exit but sleeps on, so the time-out of 1 s
        // has to end both it and the helper in its own session.
        const QString path = tool(u"claude"_s, "cat >/dev/null\nsetsid sh -c 'echo $$ > \"" + dir +
                                                   "/helper\"; exec sleep 300' &\nsleep 300");
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), Provider::claude, path, u"x"_s, 1, true);
        QCOMPARE(result.error, AIError::timeout());
        // Waits for the tool to be dealt with. The helper is not our child, so its end is still
        // polled for below.
        TestPlatform::launcher().waitForAbandoned();
        const qint64 helperPid = readText(home() + u"/helper"_s).trimmed().toLongLong();
        QVERIFY(helperPid > 0);
        QVERIFY(TestFiles::waitUntil([&] { return processEnded(helperPid, true); }));
    }

    // Another local user reads every process's arguments in /proc/<pid>/cmdline; the to-do
    // must reach each tool on its input only, short or long (one argument holds at most
    // 128 KiB, so a long prompt as an argument failed to start at all).
    void todoTextIsInNoToolsCommandLine_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<qsizetype>("length");
        for (const Provider provider : cliCases()) {
            // Each filler character takes three bytes in UTF-8, so 60,000 of them make 180,000
            // bytes, more than the 131,072 that one argument may hold.
            for (const qsizetype length : {qsizetype(20), qsizetype(60'000)})
                QTest::addRow("%s %lld", qPrintable(rawValue(provider)), qlonglong(length))
                    << provider << length;
        }
    }
    void todoTextIsInNoToolsCommandLine()
    {
        QFETCH(Provider, provider);
        QFETCH(qsizetype, length);
        const QByteArray dir = QFile::encodeName(home());
        // The shell replaces $$ with its own id before cat starts, so the recorded line is that of
        // the tool and not that of cat. Storing the input as well shows that the text did arrive,
        // only by the other way.
        const QString path =
            tool(rawValue(provider), "cat /proc/$$/cmdline > '" + dir + "/cmdline'\n" + "cat > '" +
                                         dir + "/stdin'\necho done");
        const QString secret = u"은행 PIN 4321 "_s;
        const QString prompt = u"할 일: "_s + secret + QString(length, u'가');
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), provider, path, prompt, 60, true);
        QVERIFY2(result.ok(),
                 qPrintable(result.error ? result.error->errorDescription() : QString()));
        const QString commandLine = readText(home() + u"/cmdline"_s);
        // Guards the check after it: an empty or wrong recording would not contain the secret
        // either. The tool's own path has to be in its command line, so finding it proves that the
        // right line was read.
        QVERIFY(commandLine.contains(path));
        QVERIFY2(!commandLine.contains(u"PIN 4321"_s), qPrintable(commandLine.left(300)));
        QCOMPARE(readText(home() + u"/stdin"_s), prompt);
    }

    void largePromptToAToolThatWritesFirst()
    {
        // The tool answers at length before it reads; input and output must not deadlock.
        const QString path = tool(
            u"claude"_s, "head -c 1048576 /dev/zero | tr '\\0' a; wc -c | tr -d ' ' >&2; exit 1");
        const QString prompt(4 * 1024 * 1024, u'x');
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), Provider::claude, path, prompt, 60, true);
        // 4 * 1024 * 1024 is 4194304, so the number shows that the prompt arrived complete. It
        // also shows that the long stdout does not displace stderr as the source of the message.
        QCOMPARE(result.error, AIError::failed(u"4194304"_s));
    }

    void toolThatClosesInputEarly()
    {
        // Writing to a tool that is gone must not raise SIGPIPE in our process.
        const QString path = tool(u"claude"_s, "exec 0<&-; echo fine");
        const RunResult result = AIRunner::run(TestPlatform::launcher(), Provider::claude, path,
                                               QString(1 << 22, u'x'), 30, true);
        // A prompt that could not be delivered in full is no failure as long as the tool answers
        // and exits with 0.
        QVERIFY(result.ok());
        QCOMPARE(result.answer, u"fine"_s);
    }

    void noDescriptorReachesTheTool()
    {
        // Without O_CLOEXEC the descriptor would pass to a started program by default, so only the
        // launcher can keep it back.
        const int stray = ::open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
        // Numbers 0 to 2 exist in every tool as its standard streams, so the check would mean
        // nothing with one of them.
        QVERIFY(stray > 2);
        const auto closeStray = qScopeGuard([&] { ::close(stray); });
        const QString path = tool(u"claude"_s, "ls /proc/$$/fd");
        const RunResult result =
            AIRunner::run(TestPlatform::launcher(), Provider::claude, path, u"x"_s, 30, true);
        QVERIFY(result.ok());
        // The list is compared line by line: searching the whole text for "7" would also find it
        // in "17".
        QVERIFY2(!result.answer.split(u'\n').contains(QString::number(stray)),
                 qPrintable(result.answer));
    }

    void unknownOptionRetry_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("runs");
        // Two runs: the lean one is rejected for an option it doesn't know, and the plain one that
        // follows succeeds. The next row shows that the case of the message makes no difference.
        QTest::newRow("claude") << Provider::claude << QByteArray("error: unknown option --tools")
                                << 2;
        QTest::newRow("claude, mixed case")
            << Provider::claude << QByteArray("Error: Unknown OPTION --strict-mcp-config") << 2;
        QTest::newRow("codex unchanged")
            << Provider::codex << QByteArray("error: unknown option --tools") << 1;
        QTest::newRow("gemini unchanged")
            << Provider::gemini << QByteArray("error: unknown option --tools") << 1;
        QTest::newRow("claude, other failure")
            << Provider::claude << QByteArray("error: no network") << 1;
    }
    void unknownOptionRetry()
    {
        QFETCH(Provider, provider);
        QFETCH(QByteArray, message);
        QFETCH(int, runs);
        const QByteArray dir = QFile::encodeName(home());
        // Fails whenever it is given more than the base options, as an older claude would.
        const QString path = tool(rawValue(provider),
                                  "echo run >> '" + dir +
                                      "/runs'\n{ [ $# -eq 8 ] && [ \"$1\" = -p ]; } || { echo '" +
                                      message + "' >&2; exit 1; }\necho 연결됨");
        const RunResult result = AIRunner::test(TestPlatform::launcher(), provider, path);
        // The script appends one "run" for each start, so the count is the number of processes and
        // not what the result claims.
        QCOMPARE(readText(home() + u"/runs"_s).count(u"run"_s), runs);
        if (runs == 2) {
            QVERIFY(result.ok());
            QCOMPARE(result.answer, u"연결됨"_s);
        } else {
            QCOMPARE(result.error ? result.error->errorDescription() : QString(),
                     QString::fromUtf8(message));
            // The same message has a different meaning by provider: only claude has a plain form
            // to fall back to, so only there is it reported as an unknown option.
            QCOMPARE(AIRunner::isUnknownOption(provider, result),
                     provider == Provider::claude && message.toLower().contains("unknown option"));
        }
    }

    void runLeanFirstAsksBeforeTheSecondRun_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<bool>("firstRejected");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("argumentCounts"); // one a run: lean, then plain
        // 15 is the lean form and 8 the plain one, in the order in which the script noted them, so
        // the list checks both the number of runs and their order.
        QTest::newRow("claude rejected, go on")
            << Provider::claude << true << true << 1 << QStringList{u"15"_s, u"8"_s};
        QTest::newRow("claude rejected, stop")
            << Provider::claude << true << false << 1 << QStringList{u"15"_s};
        QTest::newRow("claude answers")
            << Provider::claude << false << false << 0 << QStringList{u"15"_s};
        // The message is the same, but for codex there is no second form: nothing is asked and the
        // first failure stands, although goOn is true.
        QTest::newRow("codex rejected")
            << Provider::codex << true << true << 0 << QStringList{u"8"_s};
    }
    void runLeanFirstAsksBeforeTheSecondRun()
    {
        QFETCH(Provider, provider);
        QFETCH(bool, firstRejected);
        QFETCH(bool, goOn);
        QFETCH(int, asked);
        QFETCH(QStringList, argumentCounts);
        const QByteArray runs = QFile::encodeName(home() + u"/runs"_s);
        const QByteArray stdinFile = QFile::encodeName(home() + u"/stdin"_s);
        const QByteArray reject = "{ echo 'error: unknown option --tools' >&2; exit 1; }";
        // Each run first appends its argument count and then looks at how many lines there are:
        // the first run sees 1 and rejects, the second sees 2 and answers. The input file is
        // overwritten each time, so it holds the prompt of the last run.
        const QString path =
            tool(rawValue(provider),
                 "echo $# >> '" + runs + "'\ncat > '" + stdinFile + "'\n" +
                     (firstRejected ? "[ $(wc -l < '" + runs + "') -gt 1 ] || " + reject + '\n'
                                    : QByteArray()) +
                     "echo 답");
        int questions = 0;
        // The callback stands between the two runs. It counts how often it is asked, and its
        // answer decides whether the plain run follows.
        const RunResult result = AIRunner::runLeanFirst(TestPlatform::launcher(), provider, path,
                                                        u"프롬프트"_s, 30, [&] {
                                                            ++questions;
                                                            return goOn;
                                                        });
        QCOMPARE(questions, asked);
        QCOMPARE(readText(home() + u"/runs"_s).split(u'\n', Qt::SkipEmptyParts), argumentCounts);
        QCOMPARE(readText(home() + u"/stdin"_s), u"프롬프트"_s);
        // Success is expected when the first run was accepted or a second one took place. In the
        // other rows the result must be the error of the first run, unchanged.
        if (!firstRejected || argumentCounts.size() == 2) {
            QVERIFY(result.ok());
            QCOMPARE(result.answer, u"답"_s);
        } else {
            QCOMPARE(result.error, AIError::failed(u"error: unknown option --tools"_s));
        }
    }

    void testUsesTheTestPrompt()
    {
        const QString path = tool(u"claude"_s, recorder());
        QVERIFY(AIRunner::test(TestPlatform::launcher(), Provider::claude, path).ok());
        QCOMPARE(readText(home() + u"/stdin"_s),
                 u"연결 테스트입니다. 다른 말 없이 '연결됨' 이라고만 답하세요."_s);
        // 15 arguments mean that the connection test starts with the lean form, as a real request
        // does.
        QCOMPARE(lines(home() + u"/args"_s).size(), 15);
    }

    void hundredRunsLeaveNoDescriptorOrThread()
    {
        // Reads its input and writes to both streams, so all three pipes are in use in every
        // round.
        const QString path = tool(u"claude"_s, "cat >/dev/null; echo hi; echo err >&2");
        const int fds = countEntries("/proc/self/fd");
        const int threads = countEntries("/proc/self/task");
        for (int i = 0; i < 100; ++i)
            QVERIFY(
                AIRunner::run(TestPlatform::launcher(), Provider::claude, path, u"x"_s, 30, true)
                    .ok());
        // A single descriptor or thread left behind by each run would add up to 100 here. There is
        // no polling, so both must be gone by the time a successful run returns.
        QCOMPARE(countEntries("/proc/self/fd"), fds);
        QCOMPARE(countEntries("/proc/self/task"), threads);
    }

    void runsInParallelThreads()
    {
        // The tool copies its prompt into its answer file and prints nothing, so the answer can
        // only come from that file.
        const QString path = tool(u"codex"_s, "out=; prev=; for a in \"$@\"; do [ \"$prev\" = -o ] "
                                              "&& out=$a; prev=$a; done\ncat > \"$out\"");
        // Plain threads: their start and join are visible to the thread sanitizer.
        std::vector<std::thread> threads;
        // Sized before the threads start: each one writes only to its own element and the vector
        // never grows, so no lock is needed.
        std::vector<RunResult> results(8);
        for (int i = 0; i < 8; ++i) {
            // i is captured by value because the loop changes it while the threads are already
            // running.
            threads.emplace_back([&, i] {
                results[i] = AIRunner::run(TestPlatform::launcher(), Provider::codex, path,
                                           u"prompt %1"_s.arg(i), 30, true);
            });
        }
        // All threads must have ended before the results are read below and before the vector of
        // threads is destroyed.
        for (std::thread& thread : threads)
            thread.join();
        // Each run has its own output file, so no answer reaches another run.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(results[i].answer, u"prompt %1"_s.arg(i));
    }
};

// Supplies main() with a core application and no GUI, so no display is needed. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAIRunner)
#include "tst_AIRunner.moc"
