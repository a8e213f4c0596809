/*
 * Registers one global shortcut with the desktop portal over D-Bus and turns its activation into
 * pressed(). open() checks that the portal is there; the constructor subscribes to Activated and
 * starts the chain: createSession() asks for a session, its answer stores m_session and calls
 * bind(), and the answer to that sets m_bound. Both calls go through request(), which pairs a call
 * with a Request object. The answers arrive asynchronously, so an event loop has to run; a
 * declined or failed step ends the chain silently.
 */
#include "platform/linux/PortalHotKey.h"

#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>

using namespace Qt::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString shortcutsInterface = u"org.freedesktop.portal.GlobalShortcuts"_s;
const QString shortcutId = u"show-popover"_s;

struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Travels as the D-Bus structure (sa{sv}). BindShortcuts takes an array of these, so the field
// order is part of the call.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order they were written. Registering the D-Bus type needs both
// operators, even though the calls here only write.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// A proxy used for its signal: connecting to Response makes Qt subscribe to the D-Bus signal of
// that name, so name and parameters must match the portal's.
class Request : public QDBusAbstractInterface {
    Q_OBJECT
public:
    Request(const QString& path, const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(portalService, path, "org.freedesktop.portal.Request", bus, parent)
    {
    }

signals:
    void Response(uint response, const QVariantMap& results);
};

class GlobalShortcuts : public QDBusAbstractInterface {
    Q_OBJECT
public:
    GlobalShortcuts(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(portalService, portalPath,
                                 "org.freedesktop.portal.GlobalShortcuts", bus, parent)
    {
    }

signals:
    void Activated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                   const QVariantMap& options);
};

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

std::unique_ptr<PortalHotKey> PortalHotKey::open(const QDBusConnection& bus, QObject* parent)
{
    if (!bus.isConnected())
        return nullptr;
    QDBusConnectionInterface* daemon = bus.interface();
    // A portal that is not running yet still counts if the bus can start it on demand.
    const bool present = daemon->isServiceRegistered(portalService) ||
                         daemon->activatableServiceNames().value().contains(portalService);
    if (!present)
        return nullptr;
    return std::unique_ptr<PortalHotKey>(new PortalHotKey(bus, parent));
}

PortalHotKey::PortalHotKey(const QDBusConnection& bus, QObject* parent)
    : HotKey(parent)
    , m_bus(bus)
{
    // Must come before createSession(): bind() later puts a list of these into a QVariant, and Qt
    // D-Bus can only marshal registered types.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    auto* shortcuts = new GlobalShortcuts(m_bus, this);
    QObject::connect(shortcuts, &GlobalShortcuts::Activated, this,
                     [this](const QDBusObjectPath& session, const QString& shortcut) {
                         // The signal names a session and a shortcut id, so others are filtered
                         // out, and nothing passes until the binding is confirmed.
                         if (m_bound && session == m_session && shortcut == shortcutId)
                             emit pressed();
                     });
    createSession();
}

void PortalHotKey::request(const QString& method, QVariantList arguments, QVariantMap options,
                           const std::function<void(const QVariantMap&)>& done)
{
    // The Request object's path is fixed by the caller's bus name and the token.
    const QString token = u"ramong%1"_s.arg(++m_tokens);
    // The unique name loses its colon and its dots become underscores: ":1.42" with the first
    // token gives /org/freedesktop/portal/desktop/request/1_42/ramong1.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString path = portalPath + u"/request/"_s + sender + u'/' + token;
    auto* answer = new Request(path, m_bus, this);
    QObject::connect(answer, &Request::Response, this,
                     [answer, done](uint response, const QVariantMap& results) {
                         answer->deleteLater();
                         // 0 is success; 1 the user declined, 2 anything else.
                         if (response == 0)
                             done(results);
                     });
    options.insert(u"handle_token"_s, token);
    arguments << options;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    // A portal without GlobalShortcuts answers with an error, and no Response follows.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer] {
        // On success the Request object has to stay until its Response arrives, which can take
        // long if the user is asked.
        if (watcher->isError())
            answer->deleteLater();
        watcher->deleteLater();
    });
}

void PortalHotKey::createSession()
{
    const QVariantMap options{{u"session_handle_token"_s, u"ramong"_s}};
    request(u"CreateSession"_s, {}, options, [this](const QVariantMap& results) {
        // A string in the portal's documentation, an object path in some portals.
        const QVariant handle = results.value(u"session_handle"_s);
        m_session = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                        ? handle.value<QDBusObjectPath>()
                        : QDBusObjectPath(handle.toString());
        bind();
    });
}

// The portal's trigger spelling: modifier names in capitals, then the key's keysym name (a
// letter here, in lower case).
static QString trigger(QKeyCombination chord)
{
    QString text;
    if (chord.keyboardModifiers().testFlag(Qt::ControlModifier))
        text += u"CTRL+"_s;
    if (chord.keyboardModifiers().testFlag(Qt::AltModifier))
        text += u"ALT+"_s;
    // Qt's letter key codes equal the capital's character code, so Key_P is 0x50, 'P', and
    // Ctrl+Alt+P becomes "CTRL+ALT+p".
    return text + QChar(char16_t(chord.key())).toLower();
}

void PortalHotKey::bind()
{
    const PortalShortcut shortcut{
        shortcutId,
        {{u"description"_s, actionDescription()}, {u"preferred_trigger"_s, trigger(chord)}}};
    const QVariantList arguments{QVariant::fromValue(m_session),
                                 QVariant::fromValue(QList<PortalShortcut>{shortcut}), QString()};
    request(u"BindShortcuts"_s, arguments, {}, [this](const QVariantMap&) { m_bound = true; });
}

#include "PortalHotKey.moc"
