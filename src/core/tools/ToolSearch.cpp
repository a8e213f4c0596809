#include "core/tools/ToolSearch.h"

#include "core/AppInfo.h"
#include "core/tools/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A regular file (links followed) that the current user may execute.
bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Controls, format characters (direction marks and overrides among them), line and paragraph
// separators and broken surrogates: in a path they cut it short where the system reads it
// (NUL), or make the path that is shown differ from the one that runs.
bool hasHiddenCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::category(point)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The shell's answer: the last non-empty line, without blanks or tabs at either end.
QString lastLine(const QByteArray& output)
{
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

std::optional<QString> askLoginShell(ProcessLauncher& launcher, const QString& name,
                                     std::chrono::milliseconds limit)
{
    ChildProcess::Options options;
    options.program = QFile::encodeName(launcher.loginShell());
    options.arguments = {QByteArrayLiteral("-lic"), "command -v " + QFile::encodeName(name)};
    options.inheritInput = true;
    options.captureError = false;
    // Away from our terminal: an interactive shell that finds it would take it over, or send
    // SIGTTIN to its process group (and so stop itself, or us) when it is not the foreground.
    options.ownSession = true;
    options.untilExit = true;
    const ChildProcess::Result result =
        ChildProcess::run(launcher, options, std::chrono::steady_clock::now() + limit);
    if (result.kind != ChildProcess::Result::Kind::finished)
        return std::nullopt;
    const QString answer = lastLine(result.output);
    if (answer.startsWith(u'/') && isExecutableFile(answer))
        return answer;
    return std::nullopt;
}

} // namespace

std::optional<QString> detectPath(ProcessLauncher& launcher, Provider provider,
                                  std::chrono::milliseconds shellLimit)
{
    if (!isCli(provider))
        return std::nullopt;
    const QString name = rawValue(provider);
    const QString home = AppInfo::homeWithoutSlash();
    const QStringList directories = {
        home + QStringLiteral("/.local/bin"),      QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/usr/local/bin"),          home + QStringLiteral("/.claude/local"),
        home + QStringLiteral("/.npm-global/bin"), home + QStringLiteral("/.bun/bin"),
        home + QStringLiteral("/.volta/bin"),
    };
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
    // /proc/self/cwd/claude is checked here in our folder but run in the data folder.
    const QString clean = QDir::cleanPath(path);
    if (clean.startsWith(u"/proc/"_s) || clean.startsWith(u"/dev/fd/"_s))
        return false;
    if (path.mid(path.lastIndexOf(u'/') + 1) != rawValue(provider) || hasHiddenCharacter(path))
        return false;
    return isExecutableFile(path);
}

bool acceptsTrusted(Provider provider, const QString& path, const TrustCheck& trusted)
{
    return accepts(provider, path) && trusted(path);
}
