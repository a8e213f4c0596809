#include "platform/FileMover.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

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
};

} // namespace

std::unique_ptr<FileMover> FileMover::create()
{
    return std::make_unique<LinuxFileMover>();
}
