#include "platform/FileMover.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// A rename is only on the disk once its folder is. File systems that cannot flush a folder
// say EINVAL; they keep nothing to flush.
bool syncFolder(const QByteArray& file)
{
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : file.left(qMax<qsizetype>(slash, 1));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

class LinuxFileMover final : public FileMover {
public:
    bool moveWithoutReplacing(const QString& from, const QString& to) const override
    {
        const QByteArray source = QFile::encodeName(from);
        const QByteArray target = QFile::encodeName(to);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // File systems without RENAME_NOREPLACE: a hard link refuses an existing name too.
        return ::link(source.constData(), target.constData()) == 0 &&
               ::unlink(source.constData()) == 0;
    }

    bool replace(const QString& path, QByteArrayView bytes) const override
    {
        const QByteArray target = QFile::encodeName(path);
        QByteArray temporary = target + ".XXXXXX";
        // mkostemp makes the file 0600, whatever the file it replaces allowed.
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
        written = ::close(fd) == 0 && written;
        if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
            ::unlink(temporary.constData());
            return false;
        }
        return syncFolder(target);
    }
};

} // namespace

std::unique_ptr<FileMover> FileMover::create()
{
    return std::make_unique<LinuxFileMover>();
}
