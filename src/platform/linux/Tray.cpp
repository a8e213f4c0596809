#include "Tray.h"

#include "XEmbedTray.h"

#include <QSystemTrayIcon>

std::unique_ptr<Tray> Tray::create(QMenu* menu, QObject* parent)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return std::make_unique<XEmbedTray>(menu, parent);
    return nullptr;
}
