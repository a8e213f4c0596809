/*
 * Checks the StatusNotifierItem that Tray::create() puts on the session bus, and the menu exported
 * with it, by calling both over D-Bus and comparing the replies. initTestCase() builds everything
 * in a fixed order: daemon, environment, host connection, watcher, menu and then the tray, whose
 * bus name is read from the watcher's output and used for the later calls. The item lives in this
 * same process, so it can answer only while the event loop runs, and call() therefore polls
 * instead of blocking. The tests share one tray and one menu and run in the order of declaration,
 * so a change left behind by one is seen by the next.
 */
#include "platform/linux/DBusTrayTypes.h"
#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/Tray.h"

#include "../support/PrivateBus.h"
#include <QAction>
#include <QDBusAbstractInterface>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString itemInterface = u"org.kde.StatusNotifierItem"_s;
const QString menuInterface = u"com.canonical.dbusmenu"_s;
const QString python = u"/usr/bin/python3"_s;
const QString watcherScript = QStringLiteral(RUK_SOURCE_DIR "/tests/support/sni_watcher.py");

// Relays the item's and the menu's bus signals as Qt signals, for QSignalSpy.
class BusSignals : public QDBusAbstractInterface {
    Q_OBJECT
public:
    BusSignals(const QString& service, const QString& path, const char* interface,
               const QDBusConnection& bus)
        : QDBusAbstractInterface(service, path, interface, bus, nullptr)
    {
    }

signals:
    // QDBusAbstractInterface pairs these with bus signals by name and argument types, so both must
    // stay exactly as the item and the menu send them; a renamed one would just never fire.
    void NewIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void LayoutUpdated(uint revision, int parent);
};

QIcon iconOfColour(const QColor& colour)
{
    QIcon icon;
    // The tests count on this list: an exported icon is expected to have these five sizes in this
    // order, and a flat colour lets them compare single pixels with known bytes.
    for (const int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(colour);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// A private bus daemon, the stand-in watcher of tests/support on it, and a second
// connection that looks at the item as a panel would, over the bus.
class TestTray : public QObject {
    Q_OBJECT
    QProcess m_daemon;
    QProcess m_watcher;
    std::optional<QDBusConnection> m_host;
    QMenu m_menu;
    QAction* m_open = nullptr;
    QAction* m_quit = nullptr;
    // Declared after the menu it is given, so it is destroyed first even if cleanupTestCase() did
    // not run.
    std::unique_ptr<Tray> m_tray;
    QString m_service;

    // Starts the stand-in watcher; false (with the test skipped) where it cannot run.
    bool startWatcher(const QStringList& arguments = {})
    {
        m_watcher.start(python, QStringList{watcherScript} + arguments);
        if (!m_watcher.waitForStarted(5000))
            return false;
        const QDeadlineTimer deadline(10000);
        // Output may arrive in pieces, so a whole line is waited for and not just some data. A
        // script that ends early never prints one, and the empty text read below then counts as a
        // failed start.
        while (!deadline.hasExpired() && !m_watcher.canReadLine())
            m_watcher.waitForReadyRead(100);
        return m_watcher.readLine().trimmed() == "ready";
    }

    void stopWatcher()
    {
        m_watcher.kill();
        // Without this wait the next start() could find the process still running and refuse.
        m_watcher.waitForFinished(5000);
    }

    // A signal spy's match rule goes to the bus daemon without a reply; a call on the same
    // connection that the daemon answers comes after it, so the rule is in place once it has.
    void matchRulesInPlace()
    {
        QVERIFY(m_host->interface()->isServiceRegistered(u"org.freedesktop.DBus"_s));
    }

    // The next item the watcher heard of, or an empty text after a few seconds.
    QString nextRegistration()
    {
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            while (m_watcher.canReadLine()) {
                const QString line = QString::fromUtf8(m_watcher.readLine().trimmed());
                // The prefix is 11 characters with its space, so "registered abc" gives "abc".
                // Other lines are dropped.
                if (line.startsWith(u"registered "_s))
                    return line.mid(11);
            }
            QTest::qWait(20);
        }
        return {};
    }

    // A call from the host's side; the event loop keeps running so the item can answer.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}, int timeoutMs = 5000)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = m_host->asyncCall(message, timeoutMs);
        // One second longer than the call's own timeout, so an unanswered call normally ends as a
        // D-Bus error first: with 5000 ms the loop gives up at 6000. If it does give up, reply()
        // is an invalid message, which no test takes for an answer.
        const QDeadlineTimer deadline(timeoutMs + 1000);
        while (!pending.isFinished() && !deadline.hasExpired())
            QTest::qWait(5);
        return pending.reply();
    }

    QVariantMap readItemProperties()
    {
        const QDBusMessage reply =
            call(u"/StatusNotifierItem"_s, u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s,
                 {itemInterface});
        // An empty map means the item did not answer; hostileCallsGetAnAnswer() uses that as its
        // test of whether the item still works.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }

    DBusMenuLayoutItem menuLayout()
    {
        // Asks for the whole tree: from the root, 0, with no limit on depth, -1, and with every
        // property, as the name list is empty. The reply carries the revision first and the layout
        // second, hence value(1).
        const QDBusMessage reply =
            call(u"/MenuBar"_s, menuInterface, u"GetLayout"_s, {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
    }

    static QStringList labels(const DBusMenuLayoutItem& item)
    {
        QStringList out;
        for (const DBusMenuLayoutItem& child : item.children) {
            const QVariantMap& p = child.properties;
            out << (p.value(u"type"_s) == u"separator"_s ? u"-"_s : p.value(u"label"_s).toString());
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // A skip here leaves out the whole class, so a machine without the tools reports skipped
        // tests and not failures.
        if (!QFileInfo::exists(python))
            QSKIP("no /usr/bin/python3 for the stand-in watcher");
        const std::optional<QByteArray> bus = startPrivateBus(m_daemon);
        if (!bus)
            QSKIP("no dbus-daemon on this machine");
        const QByteArray address = *bus;
        QVERIFY(!address.isEmpty());
        // Read by the first use of the session bus, which is Tray::create() below.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // The symbolic mark as the packaging installs it, for the item to name.
        qputenv("XDG_DATA_DIRS", RUK_SOURCE_DIR "/packaging");
        m_host = QDBusConnection::connectToBus(QString::fromUtf8(address), u"host"_s);
        QVERIFY(m_host->isConnected());

        // The watcher has to be up before Tray::create(), which makes no item when no host is
        // there, as noHostMeansNoItem() shows.
        if (!startWatcher())
            QSKIP("the stand-in watcher needs python3-dbus and python3-gi");
        QVERIFY(StatusNotifierItem::hostAvailable(QDBusConnection::sessionBus()));

        m_open = m_menu.addAction(u"열기"_s);
        m_menu.addSeparator();
        // Three rules of label text in one: a single & marks the shortcut and becomes _, && is a
        // plain &, and a plain _ is doubled. The menu is therefore expected to send "_Save &
        // go__on".
        QAction* disabled = m_menu.addAction(u"&Save && go_on"_s);
        disabled->setEnabled(false);
        QAction* hidden = m_menu.addAction(u"숨김"_s);
        hidden->setVisible(false);
        QMenu* more = m_menu.addMenu(u"더 보기"_s);
        more->addAction(u"하나"_s);
        more->addAction(u"둘"_s);
        m_quit = m_menu.addAction(u"라몽 종료"_s);

        m_tray = Tray::create(&m_menu);
        // create() returns the base type, so the cast makes sure the tests below talk to the D-Bus
        // item and not to another kind of tray.
        QVERIFY(dynamic_cast<StatusNotifierItem*>(m_tray.get()));
        m_tray->setIcon(iconOfColour(QColor(0x10, 0x20, 0x30, 0x80)));
        m_tray->setToolTip(u"라몽 · 남은 할 일 3개"_s);
        m_tray->show();
        m_service = nextRegistration();
        QVERIFY(m_service.startsWith(u"org.kde.StatusNotifierItem-"_s));
        QVERIFY(m_host->interface()->isServiceRegistered(m_service));
    }

    void cleanupTestCase()
    {
        // The tray goes first, while the watcher and the bus it is registered with are still
        // running.
        m_tray.reset();
        stopWatcher();
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    void itemProperties_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("status") << u"Status"_s << QVariant(u"Active"_s);
        QTest::newRow("category") << u"Category"_s << QVariant(u"ApplicationStatus"_s);
        QTest::newRow("not only a menu") << u"ItemIsMenu"_s << QVariant(false);
        // Wrapped as an object path because the D-Bus type counts too: a plain string with the
        // same text would not compare equal.
        QTest::newRow("menu") << u"Menu"_s << QVariant::fromValue(QDBusObjectPath(u"/MenuBar"_s));
        // Hosts recolour a named symbolic icon to suit their panel; the pixmaps stay the
        // fallback for hosts without the icon theme.
        QTest::newRow("symbolic icon") << u"IconName"_s << QVariant(u"ramong-symbolic"_s);
    }

    void itemProperties()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QCOMPARE(readItemProperties().value(name), value);
    }

    // Hosts built on GDBus check the types against the introspection data.
    void introspectionGivesTheTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The text is searched for as it stands in the XML, so the order of attributes matters.
        // Property rows stop after the type, leaving room for the access attribute behind it.
        // a(iiay) is a list of width, height and pixel bytes.
        QTest::newRow("icon") << u"/StatusNotifierItem"_s
                              << u"<property name=\"IconPixmap\" type=\"a(iiay)\""_s;
        QTest::newRow("tool tip") << u"/StatusNotifierItem"_s
                                  << u"<property name=\"ToolTip\" type=\"(sa(iiay)ss)\""_s;
        QTest::newRow("activate") << u"/StatusNotifierItem"_s << u"<method name=\"Activate\">"_s;
        QTest::newRow("layout") << u"/MenuBar"_s << u"type=\"(ia{sv}av)\" direction=\"out\""_s;
        QTest::newRow("event group") << u"/MenuBar"_s << u"<method name=\"EventGroup\">"_s;
        QTest::newRow("properties updated")
            << u"/MenuBar"_s << u"<signal name=\"ItemsPropertiesUpdated\">"_s;
        QTest::newRow("menu version")
            << u"/MenuBar"_s << u"<property name=\"Version\" type=\"u\""_s;
    }

    void introspectionGivesTheTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QDBusMessage reply =
            call(path, u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
        QVERIFY2(reply.arguments().value(0).toString().contains(expected),
                 qPrintable(reply.arguments().value(0).toString()));
    }

    void toolTipFollowsTheText()
    {
        DBusToolTip tip = qdbus_cast<DBusToolTip>(readItemProperties().value(u"ToolTip"_s));
        QCOMPARE(tip.title, u"라몽 · 남은 할 일 3개"_s);

        BusSignals item(m_service, u"/StatusNotifierItem"_s, "org.kde.StatusNotifierItem", *m_host);
        QSignalSpy changed(&item, &BusSignals::NewToolTip);
        matchRulesInPlace();
        // Change the text only after the rule is in place, or the signal may pass unheard and the
        // wait below times out.
        m_tray->setToolTip(u"라몽 · 남은 할 일 0개"_s);
        QVERIFY(changed.wait());
        tip = qdbus_cast<DBusToolTip>(readItemProperties().value(u"ToolTip"_s));
        QCOMPARE(tip.title, u"라몽 · 남은 할 일 0개"_s);
    }

    // Every size a panel may want, each pixel ARGB in network byte order, not premultiplied.
    void iconComesInEverySize()
    {
        const auto images = qdbus_cast<DBusImageList>(readItemProperties().value(u"IconPixmap"_s));
        QList<int> sizes;
        for (const DBusImage& image : images) {
            QCOMPARE(image.height, image.width);
            // Four bytes a pixel with no padding at the end of a row: 16 by 16 is 1024 bytes.
            QCOMPARE(image.pixels.size(), image.width * image.height * 4);
            // The colour set in initTestCase() as alpha, red, green, blue. Premultiplied with
            // alpha 0x80 it would be 80 08 10 18, so this tells the two apart.
            QCOMPARE(image.pixels.left(4), QByteArray("\x80\x10\x20\x30", 4));
            QCOMPARE(image.pixels.right(4), QByteArray("\x80\x10\x20\x30", 4));
            sizes << image.width;
        }
        QCOMPARE(sizes, (QList<int>{16, 22, 24, 32, 48}));
    }

    // The named mark carries no badge, so the badge comes as an overlay, and goes with the count.
    void badgeComesAsAnOverlay()
    {
        BusSignals item(m_service, u"/StatusNotifierItem"_s, "org.kde.StatusNotifierItem", *m_host);
        QSignalSpy changed(&item, &BusSignals::NewOverlayIcon);
        matchRulesInPlace();
        m_tray->setOverlay(iconOfColour(Qt::red));
        QVERIFY(changed.wait());
        const auto overlay =
            qdbus_cast<DBusImageList>(readItemProperties().value(u"OverlayIconPixmap"_s));
        QCOMPARE(overlay.size(), 5);
        // The length is given because the text holds zero bytes, at which the one-argument
        // constructor would stop. Opaque red is ff ff 00 00.
        QCOMPARE(overlay.first().pixels.left(4), QByteArray("\xff\xff\x00\x00", 4));
        m_tray->setOverlay(QIcon());
        QVERIFY(changed.wait());
        QVERIFY(qdbus_cast<DBusImageList>(readItemProperties().value(u"OverlayIconPixmap"_s))
                    .isEmpty());
    }

    void menuListsItsItemsInOrder()
    {
        const DBusMenuLayoutItem root = menuLayout();
        QCOMPARE(root.id, 0);
        QCOMPARE(labels(root), (QStringList{u"열기"_s, u"-"_s, u"_Save & go__on"_s, u"숨김"_s,
                                            u"더 보기"_s, u"라몽 종료"_s}));
        // Compared with QVariant(true), so the menu must send enabled even where it has the usual
        // value; a property left out would be invalid and not equal.
        QCOMPARE(root.children.at(0).properties.value(u"enabled"_s), QVariant(true));
        QCOMPARE(root.children.at(2).properties.value(u"enabled"_s), QVariant(false));
        QCOMPARE(root.children.at(3).properties.value(u"visible"_s), QVariant(false));
        const DBusMenuLayoutItem& more = root.children.at(4);
        QCOMPARE(more.properties.value(u"children-display"_s), QVariant(u"submenu"_s));
        QCOMPARE(labels(more), (QStringList{u"하나"_s, u"둘"_s}));
    }

    void menuChangesAreAnnounced()
    {
        BusSignals menu(m_service, u"/MenuBar"_s, "com.canonical.dbusmenu", *m_host);
        QSignalSpy updated(&menu, &BusSignals::LayoutUpdated);
        matchRulesInPlace();
        QAction* added = m_menu.addAction(u"새 항목"_s);
        QVERIFY(updated.wait());
        QCOMPARE(labels(menuLayout()).last(), u"새 항목"_s);
        // Deleting the action takes it out of the menu, which checks the second announcement and
        // leaves the quit entry last again, as clickTriggersTheAction() needs.
        delete added;
        QVERIFY(updated.wait());
        QCOMPARE(labels(menuLayout()).last(), u"라몽 종료"_s);
    }

    void clickTriggersTheAction()
    {
        const DBusMenuLayoutItem root = menuLayout();
        const int quitId = root.children.last().id;
        QSignalSpy quit(m_quit, &QAction::triggered);
        QSignalSpy open(m_open, &QAction::triggered);
        // The types must match the method's signature: an int id, a text, a variant, which needs
        // QDBusVariant, and an unsigned time, hence 0u.
        const QDBusMessage reply =
            call(u"/MenuBar"_s, menuInterface, u"Event"_s,
                 {quitId, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(quit.size(), 1);
        QCOMPARE(open.size(), 0);
    }

    void activateGivesThePlace_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QRect>("geometry");
        // Hosts give device pixels; on a scaled screen (the _scaled run) Qt's are larger.
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        // On a screen scaled by 2 the click at 700, 12 is expected as a 1 by 1 rectangle at 350,
        // 6; unscaled it stays at 700, 12.
        QTest::newRow("a click in the panel")
            << 700 << 12 << QRect(QPoint(qRound(700 / scale), qRound(12 / scale)), QSize(1, 1));
        // 0, 0 is taken to mean no position, so a null rectangle is expected and not the corner of
        // the screen.
        QTest::newRow("a host that does not know") << 0 << 0 << QRect();
    }

    void activateGivesThePlace()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QRect, geometry);
        QSignalSpy activated(m_tray.get(), &Tray::activated);
        const QDBusMessage reply =
            call(u"/StatusNotifierItem"_s, itemInterface, u"Activate"_s, {x, y});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(m_tray->iconGeometry(), geometry);
    }

    // Any client of the session bus may call, with any numbers: every call is answered at
    // once, a call about what does not exist with an error, and nothing overflows or crashes.
    void hostileCallsGetAnAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("error"); // empty: a plain reply
        constexpr int most = std::numeric_limits<int>::max();
        constexpr int least = std::numeric_limits<int>::min();
        const QString item = u"/StatusNotifierItem"_s;
        const QString menu = u"/MenuBar"_s;
        const QString invalidArgs = u"org.freedesktop.DBus.Error.InvalidArgs"_s;
        const QString unknownMethod = u"org.freedesktop.DBus.Error.UnknownMethod"_s;
        const QVariant data = QVariant::fromValue(QDBusVariant(0));
        const QStringList manyNames(10000, u"label"_s);

        QTest::newRow("activate at the largest place")
            << item << u"Activate"_s << QVariantList{most, most} << QString();
        QTest::newRow("activate at the smallest place")
            << item << u"Activate"_s << QVariantList{least, least} << QString();
        QTest::newRow("context menu off every screen")
            << item << u"ContextMenu"_s << QVariantList{most, least} << QString();
        QTest::newRow("secondary activate")
            << item << u"SecondaryActivate"_s << QVariantList{most, -1} << QString();
        QTest::newRow("scroll") << item << u"Scroll"_s << QVariantList{least, u"sideways"_s}
                                << QString();
        // The texts give the call another signature, and QtDBus looks methods up by name and
        // signature, so the error is an unknown method and not invalid arguments.
        QTest::newRow("activate with texts")
            << item << u"Activate"_s << QVariantList{u"x"_s, u"y"_s} << unknownMethod;
        QTest::newRow("activate without arguments")
            << item << u"Activate"_s << QVariantList{} << unknownMethod;
        QTest::newRow("no such method") << item << u"Explode"_s << QVariantList{} << unknownMethod;

        QTest::newRow("layout of no item")
            << menu << u"GetLayout"_s << QVariantList{most, -1, QStringList()} << invalidArgs;
        QTest::newRow("layout of a negative item")
            << menu << u"GetLayout"_s << QVariantList{-1, -1, QStringList()} << invalidArgs;
        // Counting this depth down by one per level would overflow an int, yet a plain reply is
        // expected.
        QTest::newRow("layout with the least depth")
            << menu << u"GetLayout"_s << QVariantList{0, least, QStringList()} << QString();
        QTest::newRow("layout with many names")
            << menu << u"GetLayout"_s << QVariantList{0, most, manyNames} << QString();
        QTest::newRow("property of no item")
            << menu << u"GetProperty"_s << QVariantList{most, u"label"_s} << invalidArgs;
        QTest::newRow("no such property")
            << menu << u"GetProperty"_s << QVariantList{0, u"no-such"_s} << invalidArgs;
        QTest::newRow("empty property name")
            << menu << u"GetProperty"_s << QVariantList{0, QString()} << invalidArgs;
        QTest::newRow("a property that exists")
            << menu << u"GetProperty"_s << QVariantList{0, u"children-display"_s} << QString();
        // Calls for a group are expected to answer plainly even when none of the ids exist, unlike
        // the calls for one id above.
        QTest::newRow("group properties of no items")
            << menu << u"GetGroupProperties"_s
            << QVariantList{QVariant::fromValue(QList<int>{least, -1, most}), manyNames}
            << QString();
        QTest::newRow("click on no item")
            << menu << u"Event"_s << QVariantList{most, u"clicked"_s, data, 0u} << invalidArgs;
        QTest::newRow("opened on a negative item")
            << menu << u"Event"_s << QVariantList{-1, u"opened"_s, data, 0u} << invalidArgs;
        QTest::newRow("an event nobody knows")
            << menu << u"Event"_s << QVariantList{0, u"no-such-event"_s, data, most + 0u}
            << QString();
        QTest::newRow("event group on no items")
            << menu << u"EventGroup"_s
            << QVariantList{QVariant::fromValue(
                   DBusMenuEventList{{most, u"clicked"_s, QDBusVariant(0), 0},
                                     {least, u"hovered"_s, QDBusVariant(0), 0}})}
            << QString();
        QTest::newRow("about to show no item")
            << menu << u"AboutToShow"_s << QVariantList{least} << invalidArgs;
        QTest::newRow("about to show a group")
            << menu << u"AboutToShowGroup"_s
            << QVariantList{QVariant::fromValue(QList<int>{most, 0, least})} << QString();
    }

    void hostileCallsGetAnAnswer()
    {
        QFETCH(QString, path);
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, error);
        const QString interface = path == u"/MenuBar"_s ? menuInterface : itemInterface;
        // Shorter than the usual 5000 ms: a call that hangs ends in a timeout error, whose name
        // matches no row, so the row fails.
        const QDBusMessage reply = call(path, interface, method, arguments, 2000);
        // Some calls may open the menu. The guard closes it on every way out, also when a
        // comparison below fails and returns early.
        const auto closeMenu = qScopeGuard([this] { m_menu.hide(); });
        if (error.isEmpty())
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        else
            QVERIFY2(reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == error,
                     qPrintable(reply.errorName() + u" "_s + reply.errorMessage()));
        // The item is still there and answers; a place off every screen is no place.
        QVERIFY(!readItemProperties().isEmpty());
        // Only the two rows at the limits of int get here, both outside any screen; the position
        // is waited for since it may be set after the reply.
        if (method == u"Activate"_s && reply.type() == QDBusMessage::ReplyMessage)
            QTRY_VERIFY(m_tray->iconGeometry().isNull());
    }

    // A panel that restarts brings a new watcher, which must hear of the item again.
    void registersAgainWithANewWatcher()
    {
        stopWatcher();
        QVERIFY(startWatcher());
        // The same name as before: the item keeps its place on the bus and only tells the new
        // watcher about it.
        QCOMPARE(nextRegistration(), m_service);
    }

    // Runs last: it replaces the watcher with ones that leave the item undrawn.
    void noHostMeansNoItem()
    {
        stopWatcher();
        // The bus drops the name when it sees the connection close, which can be a little after
        // the process has ended.
        QTRY_VERIFY(!m_host->interface()->isServiceRegistered(u"org.kde.StatusNotifierWatcher"_s));
        QVERIFY(!StatusNotifierItem::hostAvailable(QDBusConnection::sessionBus()));
        // Now there is a watcher but it knows no host, so the watcher's name on the bus alone must
        // not count.
        QVERIFY(startWatcher({u"--no-host"_s}));
        QVERIFY(!StatusNotifierItem::hostAvailable(QDBusConnection::sessionBus()));
        // Offscreen there is no XEmbed tray either, so there is no icon at all.
        QMenu menu;
        QVERIFY(!Tray::create(&menu));
    }
};

// The menu is a widget and the icons are pixmaps, so a guiless application would not do.
QTEST_MAIN(TestTray)
#include "tst_Tray.moc"
