/*
 * Maps each provider to its stored name and label, finds the executable behind a command-line
 * provider, and builds web chat addresses. detectPath tries fixed folders first and asks the login
 * shell only when they hold nothing, since that starts a process and can block. The raw name does
 * double duty: it is the text that providerFromRaw reads back and the file name that detectPath
 * and accepts look for, so changing one changes both.
 */
#include "Provider.h"

#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A regular file (links followed) that the current user may execute.
bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The shell's answer: the last non-empty line, without blanks or tabs at either end.
QString lastLine(const QByteArray& output)
{
    // Start-up files may print before the answer: "Welcome\n/usr/bin/codex\n" gives
    // "/usr/bin/codex". A last line of blanks alone gives an empty string.
    const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    QString line = lines.last();
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && (line[begin] == u' ' || line[begin] == u'\t'))
        ++begin;
    while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(begin, end - begin);
}

// Runs `command -v` in the user's login shell, which finds tools on a PATH that only the shell's
// start-up files set. A run that does not finish within `limit`, or an answer that is no
// executable file, gives nothing.
std::optional<QString> askLoginShell(ProcessLauncher& launcher, const QString& name,
                                     std::chrono::milliseconds limit)
{
    ChildProcess::Options options;
    options.program = QFile::encodeName(launcher.loginShell());
    // Login and interactive together, so that the start-up files of both kinds are read before the
    // command runs.
    options.arguments = {QByteArrayLiteral("-lic"), "command -v " + QFile::encodeName(name)};
    options.inheritInput = true;
    options.captureError = false;
    // Away from our terminal: an interactive shell that finds it would take it over, or send
    // SIGTTIN to its process group (and so stop itself, or us) when it is not the foreground.
    options.ownSession = true;
    options.untilExit = true;
    // The limit becomes a deadline on the steady clock, so a change of the system time neither
    // shortens nor extends the wait.
    const ChildProcess::Result result =
        ChildProcess::run(launcher, options, std::chrono::steady_clock::now() + limit);
    if (result.kind != ChildProcess::Result::Kind::finished)
        return std::nullopt;
    const QString answer = lastLine(result.output);
    // For an alias or a shell function `command -v` prints a definition or a bare name, not a
    // path; the leading slash rules those out.
    if (answer.startsWith(u'/') && isExecutableFile(answer))
        return answer;
    return std::nullopt;
}

} // namespace

QString homeWithoutSlash()
{
    // A home of "/" becomes empty, so appending "/.bun/bin" still gives a path with a single
    // leading slash.
    QString home = QDir::homePath();
    while (home.endsWith(u'/'))
        home.chop(1);
    return home;
}

QString rawValue(Provider provider)
{
    switch (provider) {
    case Provider::claude:
        return QStringLiteral("claude");
    case Provider::codex:
        return QStringLiteral("codex");
    case Provider::gemini:
        return QStringLiteral("gemini");
    case Provider::web:
        return QStringLiteral("web");
    case Provider::none:
        break;
    }
    return QStringLiteral("none");
}

// The match is exact and case-sensitive: "Claude" gives nothing. "none" gives Provider::none,
// which differs from the empty result for an unknown text.
std::optional<Provider> providerFromRaw(const QString& raw)
{
    for (Provider provider : allProviders()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return std::nullopt;
}

QString displayName(Provider provider)
{
    switch (provider) {
    case Provider::claude:
        return QStringLiteral("Claude Code");
    case Provider::codex:
        return QStringLiteral("Codex (ChatGPT)");
    case Provider::gemini:
        return QStringLiteral("Gemini CLI");
    case Provider::web:
        return QStringLiteral("웹 AI (ChatGPT · Claude)");
    case Provider::none:
        break;
    }
    return QStringLiteral("AI 없이");
}

QList<Provider> allProviders()
{
    return {Provider::claude, Provider::codex, Provider::gemini, Provider::web, Provider::none};
}

QList<Provider> cliCases()
{
    return {Provider::claude, Provider::codex, Provider::gemini};
}

bool isCli(Provider provider)
{
    return cliCases().contains(provider);
}

std::optional<QString> detectPath(ProcessLauncher& launcher, Provider provider,
                                  std::chrono::milliseconds shellLimit)
{
    if (!isCli(provider))
        return std::nullopt;
    const QString name = rawValue(provider);
    const QString home = homeWithoutSlash();
    const QStringList directories = {
        home + QStringLiteral("/.local/bin"),      QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/usr/local/bin"),          home + QStringLiteral("/.claude/local"),
        home + QStringLiteral("/.npm-global/bin"), home + QStringLiteral("/.bun/bin"),
        home + QStringLiteral("/.volta/bin"),
    };
    // The order decides: when two folders hold the tool, the earlier one wins and no shell is
    // started.
    for (const QString& directory : directories) {
        const QString candidate = directory + u'/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return askLoginShell(launcher, name, shellLimit);
}

bool accepts(Provider provider, const QString& path)
{
    if (!isCli(provider) || !path.startsWith(u'/'))
        return false;
    // The last path component must be the tool's own name: "/opt/x/codex" passes for codex, while
    // "/opt/x/codex/" leaves an empty component and fails.
    if (path.mid(path.lastIndexOf(u'/') + 1) != rawValue(provider))
        return false;
    return isExecutableFile(path);
}

std::optional<QUrl> webURL(const QString& target, const QString& prompt)
{
    // The query is added later, already percent-encoded: a prompt "a+b" ends up as "q=a%2Bb".
    QUrl url(target == QStringLiteral("claude") ? QStringLiteral("https://claude.ai/new")
                                                : QStringLiteral("https://chatgpt.com/"),
             QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Everything but the unreserved characters is encoded, so "+", "&", "=", "#" and line
    // breaks reach the page as themselves and not as delimiters or blanks.
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(prompt)),
                 QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
