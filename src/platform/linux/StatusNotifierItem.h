#pragma once

#include "platform/linux/DBusTrayTypes.h"
#include "platform/linux/Tray.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QPointer>

class QMenu;

// The icon as an org.kde.StatusNotifierItem of our own, for the hosts of KDE, GNOME's
// AppIndicator extension and waybar. Qt has its own item, but it drops the place of the
// click that Activate carries, and the popup needs that place to open under the icon.
class StatusNotifierItem final : public Tray {
    Q_OBJECT
public:
    StatusNotifierItem(QMenu* menu, const QDBusConnection& bus, QObject* parent);
    ~StatusNotifierItem() override;

    // Whether a watcher is on the bus and says that some host draws the items it lists.
    static bool hostAvailable(const QDBusConnection& bus);

    void setIcon(const QIcon& icon) override;
    void setOverlay(const QIcon& overlay) override;
    void setToolTip(const QString& text) override;
    void show() override;
    QRect iconGeometry() const override { return m_iconGeometry; }

    // What the bus reads; the adaptor's properties forward here.
    QString id() const;
    QString title() const;
    QString status() const;
    const DBusImageList& images() const { return m_images; }
    // The installed symbolic mark, which hosts recolour to suit their panel; empty when it is
    // not installed, and hosts then draw the pictures.
    QString iconName() const { return m_iconName; }
    // The badge to lay over the named mark; none while no name is given, as the pictures
    // carry the badge themselves.
    DBusImageList overlayImages() const;
    DBusToolTip toolTip() const;

    // What the host asks for; x and y are the click's place in the screen's pixels.
    void activate(int x, int y);
    void contextMenu(int x, int y);

signals:
    // Relayed to the bus by the adaptor.
    void newIcon();
    void newOverlayIcon();
    void newToolTip();
    void newStatus(const QString& status);

private:
    void registerWithWatcher();

    QDBusConnection m_bus;
    QString m_service;
    QPointer<QMenu> m_menu;
    QObject m_menuObject;
    QDBusServiceWatcher m_watcher;
    QString m_iconName;
    DBusImageList m_images;
    DBusImageList m_overlay;
    QString m_toolTip;
    QRect m_iconGeometry;
    bool m_shown = false;
};
