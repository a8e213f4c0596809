#include "platform/linux/KGlobalAccelHotKey.h"

#include <QDBusAbstractInterface>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QKeySequence>

using namespace Qt::StringLiterals;

namespace {

const QString accelService = u"org.kde.kglobalaccel"_s;
const QString component = u"ramong"_s;
const QString action = u"show-popover"_s;
// setShortcut's flags: the first call offers the default, the second makes the shortcut
// present and returns what the user's configuration holds for it.
constexpr uint isDefault = 1;
constexpr uint setPresent = 2;

// Component, action, and their names as the desktop's shortcut settings list them.
QStringList actionId()
{
    return {component, action, QGuiApplication::applicationDisplayName(),
            HotKey::actionDescription()};
}

QDBusMessage managerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(accelService, u"/kglobalaccel"_s,
                                          u"org.kde.KGlobalAccel"_s, method);
}

class Component : public QDBusAbstractInterface {
    Q_OBJECT
public:
    Component(const QString& path, const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(accelService, path, "org.kde.kglobalaccel.Component", bus, parent)
    {
    }

signals:
    void globalShortcutPressed(const QString& componentUnique, const QString& actionUnique,
                               qlonglong timestamp);
};

} // namespace

std::unique_ptr<KGlobalAccelHotKey> KGlobalAccelHotKey::open(const QDBusConnection& bus,
                                                             QObject* parent)
{
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(accelService))
        return nullptr;
    return std::unique_ptr<KGlobalAccelHotKey>(new KGlobalAccelHotKey(bus, parent));
}

// Every call is asynchronous: the service may be slow to answer, and start-up must not wait.
KGlobalAccelHotKey::KGlobalAccelHotKey(const QDBusConnection& bus, QObject* parent)
    : HotKey(parent)
    , m_bus(bus)
{
    const QList<int> keys{chord.toCombined()};
    QDBusMessage doRegister = managerCall(u"doRegister"_s);
    doRegister << actionId();
    m_bus.asyncCall(doRegister);
    for (const uint flags : {isDefault, setPresent}) {
        QDBusMessage set = managerCall(u"setShortcut"_s);
        set << actionId() << QVariant::fromValue(keys) << flags;
        m_bus.asyncCall(set);
    }
    QDBusMessage get = managerCall(u"getComponent"_s);
    get << component;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isValid())
            listen(reply.value().path());
        watcher->deleteLater();
    });
}

KGlobalAccelHotKey::~KGlobalAccelHotKey()
{
    // Inactive, not forgotten: the user's choice of keys stays in the desktop's settings.
    QDBusMessage inactive = managerCall(u"setInactive"_s);
    inactive << actionId();
    m_bus.asyncCall(inactive);
}

void KGlobalAccelHotKey::listen(const QString& componentPath)
{
    auto* proxy = new Component(componentPath, m_bus, this);
    QObject::connect(proxy, &Component::globalShortcutPressed, this,
                     [this](const QString& componentUnique, const QString& actionUnique) {
                         if (componentUnique == component && actionUnique == action)
                             emit pressed();
                     });
}

#include "KGlobalAccelHotKey.moc"
