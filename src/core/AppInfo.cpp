#include "AppInfo.h"

#include "PrivateFolder.h"

#include <QStandardPaths>

namespace AppInfo {

QString name()
{
    // Linux has no bundle display name to read, so the built-in name is the name.
    return QStringLiteral("라몽");
}

QString dataDirIn(const QString& base)
{
    return base + QStringLiteral("/Ruk");
}

QString dataDir()
{
    return dataDirIn(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString ensureDataDir()
{
    const QString dir = dataDir();
    PrivateFolder::prepare(dir);
    return dir;
}

} // namespace AppInfo
