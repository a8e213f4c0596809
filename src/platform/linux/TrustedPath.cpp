#include "platform/linux/TrustedPath.h"

#include <QByteArrayList>
#include <QFile>

#include <climits>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace TrustedPath {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int maxLinks = 40;

bool ownedByUs(const struct stat& info)
{
    return info.st_uid == 0 || info.st_uid == ::geteuid();
}

bool closedFolder(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && ownedByUs(info) &&
           ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0);
}

// /proc/self/cwd, /dev/fd/3 and the like lead somewhere else for every process that looks:
// checked here, a path would run another file in the tool's working folder.
bool inProcessFolders(const QByteArray& folder)
{
    struct statfs info {};
    return ::statfs(folder.constData(), &info) != 0 || info.f_type == PROC_SUPER_MAGIC;
}

QByteArray parentOf(const QByteArray& folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : folder.left(slash);
}

QByteArray join(const QByteArray& folder, const QByteArray& name)
{
    return folder == "/" ? "/" + name : folder + '/' + name;
}

} // namespace

bool isTrustedFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (!native.startsWith('/') || native.contains('\0'))
        return false;
    struct stat info {};
    if (::lstat("/", &info) != 0 || !closedFolder(info))
        return false;

    // Walked by hand rather than through realpath(), so that every folder and link that decides
    // where the path leads is looked at, also those that only a link's target passes through.
    QByteArray current = "/";
    QByteArrayList pending = native.split('/');
    int links = 0;
    bool atFile = false;
    while (!pending.isEmpty()) {
        const QByteArray name = pending.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (atFile)
            return false; // a file is no folder to look further into
        if (name == "..") {
            current = parentOf(current);
            continue;
        }
        const QByteArray next = join(current, name);
        if (::lstat(next.constData(), &info) != 0 || !ownedByUs(info))
            return false;
        if (S_ISLNK(info.st_mode)) {
            if (++links > maxLinks)
                return false;
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t size = ::readlink(next.constData(), target.data(), PATH_MAX);
            if (size <= 0 || size >= PATH_MAX)
                return false;
            target.truncate(size);
            if (target.startsWith('/'))
                current = "/";
            pending = target.split('/') + pending;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (!closedFolder(info) || inProcessFolders(next))
                return false;
        } else if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            return false;
        } else {
            atFile = true;
        }
        current = next;
    }
    return atFile;
}

} // namespace TrustedPath
