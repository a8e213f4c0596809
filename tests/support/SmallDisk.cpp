/*
 * Mounts a tmpfs of the given size over a temporary folder and detaches it on destruction. In
 * between, one filler file eats the free space and deleting it gives the room back, so a test can
 * alternate between full and free.
 */
#include "SmallDisk.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString fillerPath(const QString& dir)
{
    return dir + QStringLiteral("/.filler");
}

bool run(const QString& program, const QStringList& arguments)
{
    // A tool still running after 10 s counts as failed, and the QProcess destructor then kills it.
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    if (::geteuid() != 0 || !m_dir.isValid())
        return;
    m_mounted = run(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1,mode=0700").arg(bytes), QStringLiteral("tmpfs"),
                     m_dir.path()});
}

SmallDisk::~SmallDisk()
{
    // Detached here, before m_dir's destructor deletes the folder; -l lets this work even while a
    // file on it is open.
    if (m_mounted)
        run(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
}

bool SmallDisk::fill()
{
    const QByteArray name = QFile::encodeName(fillerPath(path()));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Large pieces first, then single bytes, so not one byte stays free.
    static const char block[4096] = {};
    for (std::size_t size : {sizeof block, std::size_t(1)}) {
        while (::write(fd, block, size) > 0) {
        }
    }
    // Read before close(), which may overwrite errno.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void SmallDisk::release()
{
    QFile::remove(fillerPath(path()));
}
