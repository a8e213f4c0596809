#include "LoginTerminal.h"

#include "AppInfo.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace LoginTerminal {

std::optional<QString> loginLine(Provider provider)
{
    switch (provider) {
    case Provider::claude:
        return QStringLiteral("claude   # 열리면 /login 입력");
    case Provider::codex:
        return QStringLiteral("codex login");
    case Provider::gemini:
        return QStringLiteral("gemini   # 열리면 Google 로그인 선택");
    case Provider::web:
    case Provider::none:
        break;
    }
    return std::nullopt;
}

QString shellQuote(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

std::optional<QString> loginScript(const QString& shell, Provider provider,
                                   const std::optional<QString>& path)
{
    const std::optional<QString> line = loginLine(provider);
    if (!line)
        return std::nullopt;
    const QString name = rawValue(provider);
    const QString command = shellQuote(path.value_or(name)) + line->mid(name.size());
    const QStringList lines{
        u"#!"_s + shell + u" -l"_s,
        QStringLiteral("clear"),
        u"echo \""_s + AppInfo::name() + u" — "_s + displayName(provider) + u" 로그인\""_s,
        u"echo \"로그인을 마치면 이 창을 닫고 "_s + AppInfo::name() +
            u"으로 돌아가 '다시 확인'을 누르십시오.\""_s,
        QStringLiteral("echo"),
        command,
    };
    return lines.join(u'\n');
}

QString loginScriptPath(Provider provider)
{
    return QDir::tempPath() + u"/Ramong-login-"_s + rawValue(provider) + u".command"_s;
}

namespace {

// The temporary folder is shared with other users and the name is fixed. The script is written
// under a fresh name and renamed into place: the rename never follows a link at the name, and
// fails on a folder or, in the sticky folder, on a name that someone else owns. A link at the
// name is refused outright, so nothing is written through it or run from it.
bool writeScript(const QString& file, const QByteArray& text)
{
    const QByteArray target = QFile::encodeName(file);
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return false;
    QTemporaryFile fresh(file + u".XXXXXX"_s);
    if (!fresh.open() || fresh.write(text) != text.size() || !fresh.flush() ||
        ::fchmod(fresh.handle(), 0755) != 0 ||
        ::rename(QFile::encodeName(fresh.fileName()).constData(), target.constData()) != 0)
        return false;
    fresh.setAutoRemove(false);
    return true;
}

} // namespace

void openLoginTerminal(Workspace& workspace, const QString& shell, Provider provider,
                       const std::optional<QString>& path)
{
    const std::optional<QString> script = loginScript(shell, provider, path);
    const QString file = loginScriptPath(provider);
    if (script && writeScript(file, script->toUtf8()))
        workspace.openInTerminal(file);
}

} // namespace LoginTerminal
