#include "LoginTerminal.h"

#include "AppInfo.h"
#include "LoginShell.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace AIRunner {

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

std::optional<QString> loginScript(Provider provider, const std::optional<QString>& path)
{
    const std::optional<QString> line = loginLine(provider);
    if (!line)
        return std::nullopt;
    const QString name = rawValue(provider);
    const QString command = shellQuote(path.value_or(name)) + line->mid(name.size());
    const QStringList lines{
        u"#!"_s + LoginShell::path() + u" -l"_s,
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

void openLoginTerminal(Provider provider, const std::optional<QString>& path)
{
    const std::optional<QString> script = loginScript(provider, path);
    if (!script)
        return;
    const QString file = loginScriptPath(provider);
    QSaveFile out(file);
    // The temporary folder is shared with other users: a file we could not replace may be
    // someone else's, so only a script we wrote ourselves is run. A link at the name is
    // followed by the save, leaving the name to whoever made the link, so it is not run either.
    if (!out.open(QIODevice::WriteOnly) || out.write(script->toUtf8()) < 0 || !out.commit() ||
        QFileInfo(file).isSymLink())
        return;
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    Workspace::openInTerminal(file);
}

} // namespace AIRunner
