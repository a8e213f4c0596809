#include "platform/linux/LoginShell.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace LoginShell {

QString path()
{
    // Discovery asks for the shell from several pool threads at once, so the
    // re-entrant lookup is the only safe one.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_shell && *found->pw_shell)
        return QFile::decodeName(found->pw_shell);
    const QByteArray shell = qgetenv("SHELL");
    if (!shell.isEmpty())
        return QFile::decodeName(shell);
    return QStringLiteral("/bin/sh");
}

} // namespace LoginShell
