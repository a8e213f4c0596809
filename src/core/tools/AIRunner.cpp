/*
 * Runs one command-line AI tool as a child process and turns what it leaves behind into an answer
 * or an AIError. run() builds arguments and environment for the provider, hands both to
 * ChildProcess::run() with a deadline, then lets classify() judge exit status and text. The answer
 * comes from standard output, except that codex is given a file to write it to. runLeanFirst()
 * wraps run() and may repeat it without the lean options. Nothing is kept between runs, and each
 * names its own answer file, so runs may overlap.
 */
#include "core/tools/AIRunner.h"

#include "core/AppInfo.h"
#include "core/tools/ChildProcess.h"
#include "core/tools/TerminalText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>

// POSIX leaves it to the program to declare this; the array ends with a null pointer.
extern char** environ;

namespace {

constexpr double testSeconds = 120;

QString systemPrompt()
{
    return QStringLiteral(
        "너는 할 일의 처리 방법을 한국어로 간결하게 알려 주는 도우미야. 최신 정보가 필요하면 "
        "웹에서 찾아봐.");
}

// gemini reads standard input before the -p text and joins the two. The prompt goes there for
// every tool: an argument is in /proc/<pid>/cmdline, which every local user can read, and
// to-dos may hold what only the user should see. -p keeps gemini non-interactive and says no
// more than this fixed line.
QByteArray geminiInstruction()
{
    return QStringLiteral("위 요청에 답해 줘.").toUtf8();
}

QString tooMuchOutput()
{
    return QStringLiteral("응답이 너무 길어서 멈췄어요.");
}

// `outputFile` matters only to codex and `lean` only to claude.
QByteArrayList arguments(Provider provider, const QString& outputFile, bool lean)
{
    switch (provider) {
    case Provider::claude: {
        QByteArrayList list = {"-p",   "--model",        "haiku",     "--output-format",
                               "text", "--allowedTools", "WebSearch", "WebFetch"};
        // The empty QByteArray is the value of --setting-sources and must stay right behind it, or
        // claude would take --system-prompt as that value. A claude that rejects one of these
        // options is recognised by isUnknownOption().
        if (lean)
            list << "--tools"
                 << "WebSearch,WebFetch"
                 << "--strict-mcp-config"
                 << "--setting-sources" << QByteArray() << "--system-prompt"
                 << systemPrompt().toUtf8();
        return list;
    }
    case Provider::codex:
        // The closing "-" makes codex read the prompt from standard input, and -o names the file
        // run() reads the answer from afterwards.
        return {"exec",
                "--skip-git-repo-check",
                "--ephemeral",
                "-s",
                "read-only",
                "-o",
                QFile::encodeName(outputFile),
                "-"};
    case Provider::gemini:
        return {"-p", geminiInstruction()};
    case Provider::web:
    case Provider::none:
        break;
    }
    return {};
}

// Our environment without the tools' own credentials and settings, and a search path that
// finds the tool's siblings (node, for one) and the usual places.
QByteArrayList environment(Provider provider, const QString& path)
{
    // Matched as prefixes: "CLAUDE" has no underscore so that CLAUDECODE goes as well, while
    // "GOOGLE_API" drops GOOGLE_API_KEY but leaves GOOGLE_CLOUD_PROJECT.
    static const QByteArrayList removed = {"ANTHROPIC_", "CLAUDE",  "OPENAI_",
                                           "CODEX_",     "GEMINI_", "GOOGLE_API"};
    QByteArrayList result;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray variable(*entry);
        const QByteArray name = variable.left(variable.indexOf('='));
        if (name == "PATH" ||
            std::any_of(removed.begin(), removed.end(),
                        [&](const QByteArray& prefix) { return name.startsWith(prefix); }))
            continue;
        result << variable;
    }
    // For /opt/x/bin/claude this is /opt/x/bin. It comes first in the new PATH, so the tool's
    // siblings win over programs of the same name further on; the inherited PATH is dropped, not
    // extended.
    const QString directory = path.left(qMax(0, path.lastIndexOf(u'/')));
    result << "PATH=" + QFile::encodeName(directory + u':' + AppInfo::homeWithoutSlash()) +
                  "/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    // The data folder is ours, so gemini may treat it as trusted; without this it refuses to
    // run in a folder the user never marked.
    if (provider == Provider::gemini)
        result << "GEMINI_CLI_TRUST_WORKSPACE=true";
    return result;
}

// The output file's text when it is readable UTF-8.
std::optional<QString> readUtf8File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() is lazy: the conversion to QString does the work, so hasError() means something
    // only after it. With `auto` here the check would come too early.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Escapes go first, since blanks beside one would otherwise survive the trimming.
QString cleaned(const QString& text)
{
    return TerminalText::strip(text).trimmed();
}

QString cleaned(const QByteArray& bytes)
{
    return cleaned(QString::fromUtf8(bytes));
}

RunResult classify(Provider provider, int exitStatus, const QString& answer, const QString& error)
{
    // Exit status 0 alone is not enough: a tool that ends well but says nothing counts as failed.
    if (exitStatus == 0 && !answer.isEmpty())
        return RunResult::success(answer);
    static const QStringList loginWords = {QStringLiteral("login"), QStringLiteral("log in"),
                                           QStringLiteral("authenticate"), QStringLiteral("auth"),
                                           QStringLiteral("unauthorized"), QStringLiteral("401"),
                                           QStringLiteral("credential"), QStringLiteral("api key"),
                                           // codex can say no more than this when it has no login
                                           QStringLiteral("not logged in")};
    // Lower-cased because the words are and contains() minds case. Both streams are searched, as
    // the complaint may be on either.
    const QString both = (error + u' ' + answer).toLower();
    for (const QString& word : loginWords) {
        if (both.contains(word))
            return RunResult::failure(AIError::needsLogin(provider));
    }
    const QStringList lines = (error.isEmpty() ? answer : error).split(u'\n', Qt::SkipEmptyParts);
    // The last three non-empty lines: of five, mid(2) keeps the third to the fifth; of two, qMax
    // keeps the start at 0.
    const QString last = lines.mid(qMax(0, lines.size() - 3)).join(u'\n');
    if (!last.isEmpty())
        return RunResult::failure(AIError::failed(last));
    // Reached when both texts are empty, so the number is all there is to show.
    return RunResult::failure(
        AIError::failed(QStringLiteral("종료 코드 ") + QString::number(exitStatus)));
}

} // namespace

QString AIError::errorDescription() const
{
    switch (kind) {
    case Kind::needsLogin:
        return displayName(provider) + QStringLiteral(" 로그인이 필요해요.");
    case Kind::failed:
        return message;
    case Kind::timeout:
        break;
    }
    return QStringLiteral("응답이 너무 오래 걸려서 멈췄어요.");
}

namespace AIRunner {

RunResult run(ProcessLauncher& launcher, Provider provider, const QString& path,
              const QString& prompt, double timeoutSeconds, bool lean)
{
    if (!isCli(provider))
        return RunResult::failure(AIError::failed(QStringLiteral("CLI 가 아닌 AI 예요")));

    const QString dataDir = AppInfo::ensureDataDir();
    const QString outputFile = dataDir + QStringLiteral("/last-") +
                               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                               QStringLiteral(".txt");
    // Captures the path by value: as afterTimeout it runs on a background thread, possibly after
    // run() has returned. Removing a file that was never written does no harm.
    const auto removeOutput = [outputFile] { QFile::remove(outputFile); };

    ChildProcess::Options options;
    options.program = QFile::encodeName(path);
    options.arguments = arguments(provider, outputFile, lean);
    options.environment = environment(provider, path);
    options.workingDirectory = QFile::encodeName(dataDir);
    if (info(provider).promptOnInput)
        options.input = prompt.toUtf8();
    // A tool still running after a time-out could write the file later; remove it once the
    // tool is gone as well.
    options.afterTimeout = removeOutput;

    // The upper bound keeps the cast to clock ticks from overflowing: 1e7 seconds are 1e16
    // nanoseconds, and 64 bits hold about 9.2e18. A negative limit becomes 0 and ends as a
    // time-out.
    const auto limit = std::chrono::duration<double>(std::clamp(timeoutSeconds, 0.0, 1e7));
    const ChildProcess::Result child = ChildProcess::run(
        launcher, options,
        std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit));

    RunResult result;
    switch (child.kind) {
    case ChildProcess::Result::Kind::launchFailed:
        result = RunResult::failure(AIError::failed(child.launchError));
        break;
    case ChildProcess::Result::Kind::timedOut:
        result = RunResult::failure(AIError::timeout());
        break;
    case ChildProcess::Result::Kind::tooMuchOutput:
        result = RunResult::failure(AIError::failed(tooMuchOutput()));
        break;
    case ChildProcess::Result::Kind::finished: {
        QString answer = cleaned(child.output);
        // The answer file is bounded like the pipes.
        if (provider == Provider::codex && QFileInfo(outputFile).size() > options.maxOutput) {
            result = RunResult::failure(AIError::failed(tooMuchOutput()));
            break;
        }
        if (provider == Provider::codex) {
            // An unreadable file leaves the standard output as the answer; a readable but empty
            // one replaces it, and classify() then sees no answer.
            if (const std::optional<QString> file = readUtf8File(outputFile))
                answer = cleaned(*file);
        }
        result = classify(provider, child.exitStatus, answer, cleaned(child.error));
        break;
    }
    }
    removeOutput();
    return result;
}

RunResult runLeanFirst(ProcessLauncher& launcher, Provider provider, const QString& path,
                       const QString& prompt, double timeoutSeconds,
                       const std::function<bool()>& goOn)
{
    const RunResult first = run(launcher, provider, path, prompt, timeoutSeconds, true);
    if (!isUnknownOption(provider, first) || !goOn())
        return first;
    // Gets the full time limit again, not what the first run left of it.
    return run(launcher, provider, path, prompt, timeoutSeconds, false);
}

RunResult test(ProcessLauncher& launcher, Provider provider, const QString& path)
{
    // Any non-empty answer with exit status 0 passes; it is not compared with the word the prompt
    // asks for.
    return runLeanFirst(launcher, provider, path, testPrompt(), testSeconds, [] { return true; });
}

bool isUnknownOption(Provider provider, const RunResult& result)
{
    // Relies on classify() passing the tool's own last lines on as the message.
    return provider == Provider::claude && result.error &&
           result.error->kind == AIError::Kind::failed &&
           result.error->message.toLower().contains(QStringLiteral("unknown option"));
}

QString testPrompt()
{
    return QStringLiteral("연결 테스트입니다. 다른 말 없이 '연결됨' 이라고만 답하세요.");
}

} // namespace AIRunner
