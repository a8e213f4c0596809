#pragma once

#include "platform/linux/HotKey.h"

#include <QDBusConnection>

// Ctrl+Alt+P through KDE's global shortcut service, which hears keys in every window of
// a Plasma session, Wayland ones included. The user may rebind it in the desktop's
// settings; the service then reports presses of the user's choice.
class KGlobalAccelHotKey final : public HotKey {
    Q_OBJECT
public:
    // Nothing when the service is not running on the bus.
    static std::unique_ptr<KGlobalAccelHotKey> open(const QDBusConnection& bus, QObject* parent);
    ~KGlobalAccelHotKey() override;

private:
    KGlobalAccelHotKey(const QDBusConnection& bus, QObject* parent);
    void listen(const QString& componentPath);

    QDBusConnection m_bus;
};
