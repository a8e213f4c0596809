#include "LoginShell.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace LoginShell {

QString path()
{
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_shell && *entry->pw_shell)
        return QFile::decodeName(entry->pw_shell);
    const QByteArray shell = qgetenv("SHELL");
    if (!shell.isEmpty())
        return QFile::decodeName(shell);
    return QStringLiteral("/bin/sh");
}

} // namespace LoginShell
