/*
 * Makes sure a folder exists, belongs to the effective user and gives group and others no
 * permissions, creating it and its parents when needed.
 */
#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

bool prepare(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::mkdir(native.constData(), 0700);
    }
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    // A folder found as 0755 has 0055 set here, so it is cut to 0700.
    return (info.st_mode & 0077) == 0 || ::chmod(native.constData(), info.st_mode & 07700) == 0;
}

} // namespace PrivateFolder
