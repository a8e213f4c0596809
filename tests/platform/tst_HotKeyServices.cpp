/*
 * Tests which desktop service a HotKey is built on and how presses reach it, without a real
 * desktop. A private bus carries both sides: the code under test uses it as the session bus, while
 * a second connection plays KDE's service and the portal through StandIn objects that record each
 * call and answer it. Those objects stay registered throughout; a test makes a service appear by
 * taking its bus name with offer() before HotKey::create(), and init() gives the names up and
 * empties the records. Presses are signals sent from the second connection and counted with a
 * QSignalSpy.
 */
#include "platform/linux/HotKey.h"
#include "platform/linux/KGlobalAccelHotKey.h"
#include "platform/linux/PortalHotKey.h"

#include "../support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QKeyCombination>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kdeService = u"org.kde.kglobalaccel"_s;
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;

// A service object that hands every call to the test and answers as the test says.
class StandIn : public QDBusVirtualObject {
public:
    using Handler = std::function<QDBusMessage(const QDBusMessage&)>;
    explicit StandIn(Handler handler)
        : m_handler(std::move(handler))
    {
    }

    // Calls in order of arrival, kept until init() clears them; tests read arguments from here by
    // index.
    QList<QDBusMessage> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        // Recorded before the answer goes out, so a caller that has its reply is sure to be in the
        // list.
        calls << message;
        bus.send(m_handler(message));
        // True tells Qt that the call is dealt with; otherwise it would send an error reply of its
        // own.
        return true;
    }

    QStringList members() const
    {
        QStringList out;
        for (const QDBusMessage& call : calls)
            out << call.member();
        return out;
    }

private:
    Handler m_handler;
};

// The portal names its Request objects after the caller and the caller's token.
QString requestPath(const QDBusMessage& call)
{
    // A caller ":1.42" with the token "t" gets the path ending in "/request/1_42/t": the colon is
    // cut off, and dots are not allowed in an object path.
    QString sender = call.service().mid(1);
    sender.replace(u'.', u'_');
    // Both portal calls used here carry their options as the last argument, so one function serves
    // them.
    const QVariantMap options = qdbus_cast<QVariantMap>(call.arguments().constLast());
    return portalPath + u"/request/"_s + sender + u'/' +
           options.value(u"handle_token"_s).toString();
}

} // namespace

// The desktop services that hear keys where an X grab cannot, stood in for on a private
// bus by objects of a second connection. The session is made to look like Wayland, where
// they come before the X grab.
class TestHotKeyServices : public QObject {
    Q_OBJECT
    QProcess m_daemon;
    // Optional because a QDBusConnection cannot be made without a name, and the bus exists only
    // once initTestCase() has started it.
    std::optional<QDBusConnection> m_peer;
    std::unique_ptr<StandIn> m_kde;
    std::unique_ptr<StandIn> m_portal;
    bool m_portalOffersShortcuts = true;

    // Answers Request-style calls: the reply names the Request, whose Response follows.
    QDBusMessage portalAnswer(const QDBusMessage& call)
    {
        if (!m_portalOffersShortcuts)
            return call.createErrorReply(u"org.freedesktop.DBus.Error.UnknownMethod"_s,
                                         u"no such interface"_s);
        const QString path = requestPath(call);
        QVariantMap results;
        if (call.member() == u"CreateSession")
            results.insert(u"session_handle"_s, portalPath + u"/session/1/ramong"_s);
        // The delay lets the reply below leave first, so the caller knows the Request before its
        // Response arrives. Path and results are copied because this function has returned by
        // then.
        QTimer::singleShot(10, this, [this, path, results] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
            // Code 0 means success. It has to be unsigned, since the signal's signature is
            // "ua{sv}" and a plain 0 would be sent as a signed integer.
            response << 0u << results;
            m_peer->send(response);
        });
        return call.createReply(QVariant::fromValue(QDBusObjectPath(path)));
    }

    void offer(const QString& service, bool on)
    {
        // Only taking the name is checked. init() gives up both names whether or not they are
        // held, so a refusal there is normal.
        if (on)
            QVERIFY(m_peer->registerService(service));
        else
            m_peer->unregisterService(service);
    }

private slots:
    void initTestCase()
    {
        // No value means there is no daemon to run, which skips the tests; an empty address is a
        // failure.
        const std::optional<QByteArray> bus = startPrivateBus(m_daemon);
        if (!bus)
            QSKIP("no dbus-daemon on this machine");
        QVERIFY(!bus->isEmpty());
        // Must be set before anything asks for the session bus, because Qt keeps that connection
        // once it is opened.
        qputenv("DBUS_SESSION_BUS_ADDRESS", *bus);
        qputenv("XDG_SESSION_TYPE", "wayland");
        m_peer = QDBusConnection::connectToBus(QString::fromUtf8(*bus), u"services"_s);
        QVERIFY(m_peer->isConnected());

        m_kde = std::make_unique<StandIn>([](const QDBusMessage& call) {
            // The same path later serves as the sender of the presses in kdeReportsPresses().
            if (call.member() == u"getComponent")
                return call.createReply(QVariant::fromValue(QDBusObjectPath(u"/component/x"_s)));
            // Hands back the requested keys, as if all of them had been granted.
            if (call.member() == u"setShortcut")
                return call.createReply(call.arguments().at(1));
            return call.createReply();
        });
        m_portal = std::make_unique<StandIn>(
            [this](const QDBusMessage& call) { return portalAnswer(call); });
        QVERIFY(m_peer->registerVirtualObject(u"/kglobalaccel"_s, m_kde.get()));
        QVERIFY(m_peer->registerVirtualObject(portalPath, m_portal.get()));
    }

    void cleanupTestCase()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void init()
    {
        offer(kdeService, false);
        offer(portalService, false);
        m_kde->calls.clear();
        m_portal->calls.clear();
        m_portalOffersShortcuts = true;
    }

    void firstServiceOnTheBus_data()
    {
        QTest::addColumn<bool>("kde");
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QString>("layer");
        // With both names on the bus KDE's service must win; this row fixes the order of
        // preference.
        QTest::newRow("both") << true << true << u"kde"_s;
        QTest::newRow("the portal only") << false << true << u"portal"_s;
        QTest::newRow("neither") << false << false << u"other"_s;
    }

    void firstServiceOnTheBus()
    {
        QFETCH(bool, kde);
        QFETCH(bool, portal);
        QFETCH(QString, layer);
        offer(kdeService, kde);
        offer(portalService, portal);
        std::unique_ptr<HotKey> hotKey = HotKey::create();
        // Even with neither service there must be an object, so callers need no null check.
        QVERIFY(hotKey);
        const bool isKde = dynamic_cast<KGlobalAccelHotKey*>(hotKey.get());
        const bool isPortal = dynamic_cast<PortalHotKey*>(hotKey.get());
        QCOMPARE(isKde, layer == u"kde");
        QCOMPARE(isPortal, layer == u"portal");
        // The chosen layer's calls are all sent before the next test looks at the calls.
        const QString last = isKde ? u"setInactive"_s : u"CreateSession"_s;
        StandIn* service = isKde ? m_kde.get() : m_portal.get();
        // KDE's last call, setInactive, is sent on destruction, so the object has to go before the
        // wait. Without the wait a late call could land in the next row's record.
        hotKey.reset();
        if (isKde || isPortal)
            QTRY_VERIFY(service->members().contains(last));
    }

    void kdeReportsPresses()
    {
        offer(kdeService, true);
        std::unique_ptr<HotKey> hotKey = HotKey::create();
        QVERIFY(dynamic_cast<KGlobalAccelHotKey*>(hotKey.get()));
        // getComponent is the last of the four expected calls, so once it is seen the whole list
        // can be compared.
        QTRY_VERIFY(m_kde->members().contains(u"getComponent"_s));
        QCOMPARE(m_kde->members(), (QStringList{u"doRegister"_s, u"setShortcut"_s, u"setShortcut"_s,
                                                u"getComponent"_s}));
        // Index 2 is the second setShortcut call.
        const QDBusMessage set = m_kde->calls.at(2);
        QCOMPARE(set.arguments().at(0).toStringList().mid(0, 2),
                 (QStringList{u"ramong"_s, u"show-popover"_s}));
        // Keys travel as plain integers: Ctrl 0x04000000, Alt 0x08000000 and P 0x50 make
        // 0x0C000050.
        QCOMPARE(qdbus_cast<QList<int>>(set.arguments().at(1)),
                 QList<int>{QKeyCombination(Qt::CTRL | Qt::ALT, Qt::Key_P).toCombined()});

        QSignalSpy pressed(hotKey.get(), &HotKey::pressed);
        QDBusMessage press = QDBusMessage::createSignal(
            u"/component/x"_s, u"org.kde.kglobalaccel.Component"_s, u"globalShortcutPressed"_s);
        press << u"ramong"_s << u"show-popover"_s << qlonglong(1);
        // The bus does not keep signals for later subscribers, so one sent too early is lost;
        // hence a function to send with rather than a single send.
        QVERIFY(sendUntilHeard([&] { m_peer->send(press); }, pressed));

        // Another program's shortcut from the same service is not ours.
        pressed.clear();
        QDBusMessage other = QDBusMessage::createSignal(
            u"/component/x"_s, u"org.kde.kglobalaccel.Component"_s, u"globalShortcutPressed"_s);
        other << u"someone"_s << u"show-popover"_s << qlonglong(2);
        // The action name is the same and only the program differs. One send is enough, as the
        // press before has shown that the subscription stands.
        m_peer->send(other);
        QVERIFY(!pressed.wait(300));

        hotKey.reset();
        QTRY_VERIFY(m_kde->members().contains(u"setInactive"_s));
    }

    void portalReportsPressesOnceBound()
    {
        offer(portalService, true);
        std::unique_ptr<HotKey> hotKey = HotKey::create();
        auto* portal = dynamic_cast<PortalHotKey*>(hotKey.get());
        QVERIFY(portal);
        // The Responses come from timers in this thread, so the wait has to keep the event loop
        // running.
        QTRY_VERIFY(portal->bound());
        QCOMPARE(m_portal->members(), (QStringList{u"CreateSession"_s, u"BindShortcuts"_s}));
        const QDBusMessage bind = m_portal->calls.at(1);
        // The handle arrived as a string in the first Response and must come back as an object
        // path in the second call.
        QCOMPARE(qdbus_cast<QDBusObjectPath>(bind.arguments().at(0)).path(),
                 portalPath + u"/session/1/ramong"_s);

        QSignalSpy pressed(hotKey.get(), &HotKey::pressed);
        QDBusMessage activated = QDBusMessage::createSignal(
            portalPath, u"org.freedesktop.portal.GlobalShortcuts"_s, u"Activated"_s);
        // The argument types are part of the signal's signature: the time stamp is unsigned here,
        // while KDE's is signed.
        activated << QVariant::fromValue(QDBusObjectPath(portalPath + u"/session/1/ramong"_s))
                  << u"show-popover"_s << qulonglong(1) << QVariantMap();
        QVERIFY(sendUntilHeard([&] { m_peer->send(activated); }, pressed));
    }

    // An older portal without the interface: no binding and no report, and nothing fires.
    void portalWithoutShortcutsStaysSilent()
    {
        // Set after init() has put it back to true, and before create(), whose first portal call
        // is already refused.
        m_portalOffersShortcuts = false;
        offer(portalService, true);
        std::unique_ptr<HotKey> hotKey = HotKey::create();
        auto* portal = dynamic_cast<PortalHotKey*>(hotKey.get());
        QVERIFY(portal);
        QTRY_COMPARE(m_portal->members(), QStringList{u"CreateSession"_s});
        // Fixed on purpose: no binding may follow a portal that offers no shortcuts.
        QTest::qWait(200);
        QVERIFY(!portal->bound());
        QCOMPARE(m_portal->members(), QStringList{u"CreateSession"_s});
    }
};

QTEST_GUILESS_MAIN(TestHotKeyServices)
#include "tst_HotKeyServices.moc"
