#include "core/tools/LoginTerminal.h"

#include "core/AppInfo.h"
#include "platform/PrivateFolder.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace LoginTerminal {

std::optional<QString> loginLine(Provider provider)
{
    const QStringView line = info(provider).loginLine;
    if (line.isEmpty())
        return std::nullopt;
    return line.toString();
}

QString shellQuote(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

namespace {

// The login line after the executable, split into the tool's arguments and the comment.
struct LoginRest {
    QString arguments;
    QString comment; // with its "#", or empty
};

LoginRest loginRest(Provider provider, const QString& line)
{
    const QString rest = line.mid(rawValue(provider).size());
    const qsizetype hash = rest.indexOf(u'#');
    return {(hash < 0 ? rest : rest.left(hash)).trimmed(), hash < 0 ? QString() : rest.mid(hash)};
}

// csh and tcsh take -l only as their single option; they read their start-up files anyway.
QString loginOption(const QString& shell)
{
    return shell.endsWith(u"csh"_s) ? QString() : u" -l"_s;
}

QString manualCommand(Provider provider, const std::optional<QString>& path,
                      const std::optional<QString>& script)
{
    if (script)
        return u"sh "_s + shellQuote(*script);
    const LoginRest rest = loginRest(provider, *loginLine(provider));
    const QString tool = shellQuote(path.value_or(rawValue(provider)));
    return rest.arguments.isEmpty() ? tool : tool + u' ' + rest.arguments;
}

LoginAlert noTerminalAlert(Provider provider, const QString& command)
{
    return {u"터미널을 열지 못했어요"_s,
            u"터미널에서 아래 명령을 실행해 "_s + displayName(provider) + u"에 로그인한 뒤 "_s +
                AppInfo::name() + u"으로 돌아가 '다시 확인'을 누르십시오.\n\n"_s + command};
}

// A fresh name that nobody else can have made or linked (the folder is private), made
// executable for the user only. Earlier scripts of the provider go first, so one is left.
std::optional<QString> writeScript(const QString& folder, Provider provider, const QByteArray& text)
{
    const QString prefix = u"Ramong-login-"_s + rawValue(provider) + u'-';
    QDir dir(folder);
    for (const QString& old : dir.entryList({prefix + u"*.command"_s}, QDir::Files | QDir::Hidden))
        dir.remove(old);
    QTemporaryFile fresh(folder + u'/' + prefix + u"XXXXXX.command"_s);
    if (!fresh.open() || fresh.write(text) != text.size() || !fresh.flush() ||
        !fresh.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner))
        return std::nullopt;
    fresh.setAutoRemove(false);
    return fresh.fileName();
}

} // namespace

std::optional<QString> loginScript(const QString& shell, Provider provider,
                                   const std::optional<QString>& path)
{
    const std::optional<QString> line = loginLine(provider);
    if (!line)
        return std::nullopt;
    const LoginRest rest = loginRest(provider, *line);
    const QString variable = QString::fromLatin1(toolVariable);
    // "$VAR" reads the same in sh, bash, zsh, fish and csh.
    QString command = u"\"$"_s + variable + u'"';
    if (!rest.arguments.isEmpty())
        command += u' ' + rest.arguments;
    QString start =
        u"exec "_s + shellQuote(shell) + loginOption(shell) + u" -c "_s + shellQuote(command);
    if (!rest.comment.isEmpty())
        start += u"   "_s + rest.comment;
    const QStringList lines{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("clear"),
        u"echo \""_s + AppInfo::name() + u" — "_s + displayName(provider) + u" 로그인\""_s,
        u"echo \"로그인을 마치면 이 창을 닫고 "_s + AppInfo::name() +
            u"으로 돌아가 '다시 확인'을 누르십시오.\""_s,
        QStringLiteral("echo"),
        variable + u'=' + shellQuote(path.value_or(rawValue(provider))),
        u"export "_s + variable,
        start,
    };
    return lines.join(u'\n');
}

std::optional<QString> loginScriptFolder()
{
    // The shared temporary folder would let another user take the name first.
    const std::optional<QString> runtime = PrivateFolder::runtimeFolder();
    if (runtime && PrivateFolder::prepare(*runtime))
        return runtime;
    const QString own = AppInfo::dataDir() + u"/login"_s;
    if (PrivateFolder::prepare(own))
        return own;
    return std::nullopt;
}

std::optional<LoginAlert> openLoginTerminal(Workspace& workspace, const QString& shell,
                                            Provider provider, const std::optional<QString>& path)
{
    const std::optional<QString> text = loginScript(shell, provider, path);
    if (!text)
        return std::nullopt;
    const std::optional<QString> folder = loginScriptFolder();
    const std::optional<QString> script =
        folder ? writeScript(*folder, provider, text->toUtf8()) : std::nullopt;
    if (script && workspace.openInTerminal(*script))
        return std::nullopt;
    return noTerminalAlert(provider, manualCommand(provider, path, script));
}

} // namespace LoginTerminal
