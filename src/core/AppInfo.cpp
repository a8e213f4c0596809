#include "core/AppInfo.h"

#include "platform/PrivateFolder.h"

#include <QDir>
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

QString homeWithoutSlash()
{
    QString home = QDir::homePath();
    while (home.endsWith(u'/'))
        home.chop(1);
    return home;
}

} // namespace AppInfo
