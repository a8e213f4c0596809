/*
 * Starts the app under sway, opens its popup in one of two ways and checks the window sway made of
 * it. The app's process id ties the steps together: it picks the app's entry out of the tray
 * watcher's list, then its windows out of sway's tree. The helpers take one snapshot per call and
 * return an empty result when nothing matches, so the test can poll them until the app has caught
 * up. The watcher has to be on the bus before the app starts, and the popup is requested only
 * after the tray item is found.
 */
#include "DesktopHarness.h"
#include "RealApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using DesktopHarness::output;

// The items waybar's watcher lists, each "service/path" or a bare service.
QStringList registeredItems()
{
    QDBusInterface watcher(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                           u"org.kde.StatusNotifierWatcher"_s);
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

// The process that owns the bus name an item was registered under.
qint64 ownerOf(const QString& item)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // Cuts at the first slash, so ":1.42/StatusNotifierItem" gives ":1.42", and a bare service
    // name comes through whole.
    const QString service = item.section(u'/', 0, 0);
    const QDBusReply<uint> pid = bus->servicePid(service);
    // A name that has left the bus since the list was read gives an error reply; -1 then matches
    // no real process.
    return pid.isValid() ? qint64(pid.value()) : -1;
}

// The item that process `pid` registered, empty while there is none.
QString itemOf(qint64 pid, const QStringList& items)
{
    for (const QString& item : items)
        if (ownerOf(item) == pid)
            return item;
    return {};
}

struct SwayWindow {
    bool floating = false;
    bool visible = false;
    QString shell;
    QJsonObject rect;
};

// Sway keeps floating windows in a separate child list, so the flag comes from the list a node was
// found in, not from the node itself. The walk goes on below a matching node.
void collectWindows(const QJsonObject& node, bool floating, qint64 pid, QList<SwayWindow>& into)
{
    if (node[u"pid"_s].toInteger() == pid)
        into.append({floating, node[u"visible"_s].toBool(), node[u"shell"_s].toString(),
                     node[u"rect"_s].toObject()});
    for (const QJsonValue child : node[u"nodes"_s].toArray())
        collectWindows(child.toObject(), false, pid, into);
    for (const QJsonValue child : node[u"floating_nodes"_s].toArray())
        collectWindows(child.toObject(), true, pid, into);
}

// The windows of process `pid` in sway's tree.
QList<SwayWindow> swayWindows(qint64 pid)
{
    QList<SwayWindow> windows;
    const auto tree = output(u"swaymsg"_s, {u"-t"_s, u"get_tree"_s, u"--raw"_s});
    if (tree)
        collectWindows(QJsonDocument::fromJson(*tree).object(), false, pid, windows);
    return windows;
}

} // namespace

// The real app in a Wayland session: sway with XWayland, waybar's tray as the host.
class TestWaylandSession : public QObject {
    Q_OBJECT
private slots:
    void trayItemRegistersAndPopupFloats_data()
    {
        QTest::addColumn<bool>("clickOnIcon");
        QTest::newRow("ramong --show-popover") << false;
        // What waybar sends for a left click, with the place of the click on the bar.
        QTest::newRow("Activate from the tray host") << true;
    }

    void trayItemRegistersAndPopupFloats()
    {
        QFETCH(bool, clickOnIcon);
        for (const QString& program : {u"sway"_s, u"swaymsg"_s, u"waybar"_s, u"Xwayland"_s})
            if (QStandardPaths::findExecutable(program).isEmpty())
                QSKIP(qPrintable(program + u" is not installed (scripts/deps.sh)"_s));
        if (qEnvironmentVariableIsEmpty("SWAYSOCK") || qEnvironmentVariableIsEmpty("DISPLAY"))
            RUK_RERUN_INSIDE(u"with-wayland.sh"_s, {}, "the sway session did not start");
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     u"org.kde.StatusNotifierWatcher"_s),
                                 20000);

        RealApp app;
        QVERIFY(app.isValid());
        QVERIFY(app.start());
        QStringList items;
        QString item;
        // Both assignments run again on each poll, so the failure message shows the last list
        // read, and `item` keeps the match for the click below.
        QTRY_VERIFY2_WITH_TIMEOUT(!(item = itemOf(app.pid(), items = registeredItems())).isEmpty(),
                                  qPrintable(items.join(u", "_s)), 20000);
        DesktopHarness::screenshot(u"wayland-tray"_s);
        // The tray item alone must open no window, so that any window found later comes from the
        // request below.
        QVERIFY(swayWindows(app.pid()).isEmpty());

        if (clickOnIcon) {
            // The path lost its leading slash in the split and gets it back here; section 1 onward
            // keeps a path of several parts whole.
            QDBusInterface icon(item.section(u'/', 0, 0), u'/' + item.section(u'/', 1),
                                u"org.kde.StatusNotifierItem"_s);
            const QDBusMessage reply = icon.call(u"Activate"_s, 1260, 13);
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        } else {
            QVERIFY(app.handOff({u"--show-popover"_s}));
        }
        QList<SwayWindow> windows;
        // The checks below read the snapshot that ended this wait, not a fresh one.
        QTRY_VERIFY_WITH_TIMEOUT(!(windows = swayWindows(app.pid())).isEmpty(), 10000);
        DesktopHarness::screenshot(clickOnIcon ? u"wayland-popup-click"_s
                                               : u"wayland-popup-handoff"_s);
        // Tiled, the popup would be stretched over the whole output.
        QCOMPARE(windows.size(), 1);
        // The size check above returns from the test on failure, so first() has an element here.
        QVERIFY(windows.first().floating);
        QVERIFY(windows.first().visible);
        // Sway reports this shell for X11 clients, which reach it through XWayland.
        QCOMPARE(windows.first().shell, u"xwayland"_s);
        QCOMPARE(windows.first().rect[u"width"_s].toInt(), 400);
        QCOMPARE(windows.first().rect[u"height"_s].toInt(), 560);
    }
};

// The test process opens no window of its own, so it needs no GUI application; the app runs as a
// separate process.
QTEST_GUILESS_MAIN(TestWaylandSession)
#include "tst_WaylandSession.moc"
