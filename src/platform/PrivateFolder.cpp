#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrivateFolder {

bool prepare(const QString& path)
{
    if (path.isEmpty())
        return false;
    constexpr QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    QDir dir;
    if (!QFileInfo::exists(path)) {
        dir.mkpath(QFileInfo(path).absolutePath());
        // Made closed, so it is never open to others for a moment.
        dir.mkdir(path, ownerOnly);
    }
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    // Only the folder's owner may change its mode: a folder of someone else's fails here.
    return (info.permissions() & others) == 0 ||
           QFile::setPermissions(path, info.permissions() & ownerOnly);
}

std::optional<QString> runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(runtime))
        return std::nullopt;
    return runtime + QStringLiteral("/ramong");
}

} // namespace PrivateFolder
