#pragma once

#include "platform/linux/HotKey.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <functional>

// Ctrl+Alt+P through the desktop portal's GlobalShortcuts, where the compositor offers it
// (GNOME, KDE and others on Wayland). The portal may ask the user to confirm, and the user
// may choose other keys; until the binding is confirmed nothing fires.
class PortalHotKey final : public HotKey {
    Q_OBJECT
public:
    // Nothing when no portal is on the bus. Whether it offers GlobalShortcuts is learnt
    // from the answer to the first request: where it does not, the object stays silent.
    static std::unique_ptr<PortalHotKey> open(const QDBusConnection& bus, QObject* parent);

    // Whether the portal confirmed the binding.
    bool bound() const { return m_bound; }

private:
    PortalHotKey(const QDBusConnection& bus, QObject* parent);

    // Calls a method that answers through a Request object's Response signal; the answer
    // is listened for before the call is made, so it cannot be missed.
    void request(const QString& method, QVariantList arguments, QVariantMap options,
                 const std::function<void(const QVariantMap&)>& done);
    void createSession();
    void bind();

    QDBusConnection m_bus;
    QDBusObjectPath m_session;
    int m_tokens = 0;
    bool m_bound = false;
};
