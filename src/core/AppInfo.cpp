#include "AppInfo.h"

#include <QDir>
#include <QStandardPaths>

namespace AppInfo {

QString name()
{
    // Linux has no bundle display name to read, so the built-in name is the name.
    return QStringLiteral("라몽");
}

QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Ruk");
}

QString ensureDataDir()
{
    const QString dir = dataDir();
    QDir().mkpath(dir);
    return dir;
}

} // namespace AppInfo
