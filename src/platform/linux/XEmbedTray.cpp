#include "platform/linux/XEmbedTray.h"

#include <QIcon>
#include <QMenu>

XEmbedTray::XEmbedTray(QMenu* menu, QObject* parent)
    : Tray(parent)
{
    m_icon.setContextMenu(menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    emit activated();
            });
}

void XEmbedTray::setIcon(const QIcon& icon)
{
    m_icon.setIcon(icon);
}

void XEmbedTray::setToolTip(const QString& text)
{
    m_icon.setToolTip(text);
}

void XEmbedTray::show()
{
    m_icon.show();
}

QRect XEmbedTray::iconGeometry() const
{
    return m_icon.geometry();
}
