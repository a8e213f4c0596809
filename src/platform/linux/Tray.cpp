/*
 * Chooses the tray once per call, from what the session offers at that moment; a host that appears
 * later changes nothing until create() runs again.
 */
#include "platform/linux/Tray.h"

#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/XEmbedTray.h"

#include <QSystemTrayIcon>

std::unique_ptr<Tray> Tray::create(QMenu* menu, QObject* parent)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (StatusNotifierItem::hostAvailable(bus))
        return std::make_unique<StatusNotifierItem>(menu, bus, parent);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return std::make_unique<XEmbedTray>(menu, parent);
    return nullptr;
}
