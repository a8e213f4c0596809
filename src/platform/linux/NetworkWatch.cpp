#include "platform/linux/NetworkWatch.h"

#include <QDBusConnection>

namespace {

// NM_STATE_CONNECTED_GLOBAL: the internet is reachable, not just the local network.
constexpr uint connectedGlobal = 70;

} // namespace

NetworkWatch::NetworkWatch(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // A match rule only: no call on the bus, nothing when NetworkManager is not there.
    bus.connect(QStringLiteral("org.freedesktop.NetworkManager"),
                QStringLiteral("/org/freedesktop/NetworkManager"),
                QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("StateChanged"),
                this, SLOT(stateChanged(uint)));
}

void NetworkWatch::stateChanged(uint state)
{
    const bool back = state == connectedGlobal && m_state != connectedGlobal;
    m_state = state;
    if (back)
        emit cameBack();
}
