/*
 * Offers the app's tray icon over D-Bus to panels that speak the StatusNotifierItem protocol. The
 * item holds the images, the tooltip and whether it is shown; an adaptor on it answers property
 * reads from the item's getters and turns clicks into activate() and contextMenu(). A setter
 * replaces the held state before it signals the change, so a host that reads back gets the new
 * value. Nothing is on the bus until show(), which exports the item and its menu and then tells
 * the watcher; a watcher that reappears is told again.
 */
#include "platform/linux/StatusNotifierItem.h"

#include "platform/linux/DBusMenuExporter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QtEndian>

#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Also the name of the watcher's interface, so calls below pass it for both.
const QString watcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString watcherPath = u"/StatusNotifierWatcher"_s;
// Fixed by the protocol: the watcher is given only a service name, and hosts look for the item
// under this path.
const QString itemPath = u"/StatusNotifierItem"_s;
// Hosts learn this path from the Menu property, so the exported object and menu() must keep using
// the same constant.
const QString menuPath = u"/MenuBar"_s;

// Hosts draw the size that suits their panel, so every common one is offered.
constexpr int iconSizes[] = {16, 22, 24, 32, 48};

// The symbolic mark as the packaging installs it; looked up once, as hosts read the name.
const QString symbolicIcon = u"ramong-symbolic"_s;
// When this is false the item's icon name stays empty, and hosts have only the pixmaps to draw.
bool symbolicIconInstalled()
{
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                   u"icons/hicolor/scalable/apps/%1.svg"_s.arg(symbolicIcon))
                .isEmpty();
}

// The protocol wants 32-bit ARGB in network byte order, four bytes a pixel with no row padding: 22
// by 22 gives 1936 bytes.
DBusImage toDBusImage(const QImage& source)
{
    // Pixmaps often hold premultiplied colours; this format has plain ones, each pixel a native
    // 0xAARRGGBB number that the loop writes out as the bytes A, R, G, B.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    DBusImage out{image.width(), image.height(), {}};
    out.pixels.resize(qsizetype(image.width()) * image.height() * 4);
    auto* target = reinterpret_cast<uchar*>(out.pixels.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, target += 4)
            qToBigEndian<quint32>(line[x], target);
    }
    return out;
}

// A null icon gives an empty list, which is how an overlay is cleared.
DBusImageList toDBusImages(const QIcon& icon)
{
    DBusImageList images;
    if (icon.isNull())
        return images;
    for (const int size : iconSizes) {
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        // An icon may return less than the size asked for, but not more: one holding a single
        // 32-pixel pixmap gives 32 again when asked for 48, and the second copy is dropped.
        const bool known = std::any_of(images.cbegin(), images.cend(), [&](const auto& i) {
            return i.width == image.width() && i.height == image.height();
        });
        if (!image.isNull() && !known)
            images.append(toDBusImage(image));
    }
    return images;
}

// Hosts give the screen's device pixels; Qt places windows in logical pixels, which
// differ from them on a scaled screen. Each screen scales about its own top-left corner.
// A place on no screen is none: anything on the bus may call, with any numbers, and no
// sum is done on a number that did not fall inside a screen.
std::optional<QPoint> toLogical(int x, int y)
{
    const QPoint native(x, y);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // On a screen at 1920, 0 with ratio 2 and logical size 1920 by 1080, this covers x from
        // 1920 to 5759. The native point 2920, 500 lies 1000, 500 from the corner, so it becomes
        // 1920 + 500, 250, that is 2420, 250.
        const QRect device(logical.topLeft(), logical.size() * ratio);
        if (device.contains(native))
            return logical.topLeft() + (native - logical.topLeft()) / ratio;
    }
    return std::nullopt;
}

} // namespace

// The org.kde.StatusNotifierItem interface on the bus; everything is kept by the item.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category CONSTANT)
    Q_PROPERTY(QString Id READ id CONSTANT)
    Q_PROPERTY(QString Title READ title CONSTANT)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId CONSTANT)
    Q_PROPERTY(QString IconName READ iconName CONSTANT)
    Q_PROPERTY(DBusImageList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty CONSTANT)
    Q_PROPERTY(DBusImageList OverlayIconPixmap READ overlayIconPixmap)
    Q_PROPERTY(QString AttentionIconName READ empty CONSTANT)
    Q_PROPERTY(DBusImageList AttentionIconPixmap READ noImages CONSTANT)
    Q_PROPERTY(QString AttentionMovieName READ empty CONSTANT)
    Q_PROPERTY(DBusToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu CONSTANT)
    Q_PROPERTY(QDBusObjectPath Menu READ menu CONSTANT)
public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item)
        : QDBusAbstractAdaptor(item)
        , m_item(item)
    {
        // Signal to signal: the adaptor's own signals are the ones that go out on the bus, so a
        // new change signal of the item needs a connection here too.
        connect(item, &StatusNotifierItem::newIcon, this, &StatusNotifierItemAdaptor::NewIcon);
        connect(item, &StatusNotifierItem::newOverlayIcon, this,
                &StatusNotifierItemAdaptor::NewOverlayIcon);
        connect(item, &StatusNotifierItem::newToolTip, this,
                &StatusNotifierItemAdaptor::NewToolTip);
        connect(item, &StatusNotifierItem::newStatus, this, &StatusNotifierItemAdaptor::NewStatus);
    }

    QString category() const { return u"ApplicationStatus"_s; }
    QString id() const { return m_item->id(); }
    QString title() const { return m_item->title(); }
    QString status() const { return m_item->status(); }
    int windowId() const { return 0; }
    QString empty() const { return {}; }
    QString iconName() const { return m_item->iconName(); }
    DBusImageList iconPixmap() const { return m_item->images(); }
    DBusImageList overlayIconPixmap() const { return m_item->overlayImages(); }
    DBusImageList noImages() const { return {}; }
    DBusToolTip toolTip() const { return m_item->toolTip(); }
    // False tells hosts that a primary click should call Activate rather than open the menu.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(menuPath); }

public slots:
    void Activate(int x, int y) { m_item->activate(x, y); }
    // A middle click, and the wheel: nothing in the app answers them.
    void SecondaryActivate(int, int) {}
    void Scroll(int, const QString&) {}
    void ContextMenu(int x, int y) { m_item->contextMenu(x, y); }

signals:
    // The names of these signals, like those of the slots and properties, are the protocol's own;
    // renaming one cuts hosts off from it.
    void NewIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    // Also the adaptor's parent, which deletes it, so the pointer stays valid for the adaptor's
    // whole life.
    StatusNotifierItem* m_item;
};

StatusNotifierItem::StatusNotifierItem(QMenu* menu, const QDBusConnection& bus, QObject* parent)
    : Tray(parent)
    , m_bus(bus)
    , m_menu(menu)
    , m_watcher(watcherService, bus, QDBusServiceWatcher::WatchForRegistration)
    , m_iconName(symbolicIconInstalled() ? symbolicIcon : QString())
{
    // Makes the name unique for each item in the process: with process id 4711 the first ends in
    // -4711-1, the second in -4711-2.
    static std::atomic<int> instances = 0;
    m_service = u"org.kde.StatusNotifierItem-%1-%2"_s.arg(QCoreApplication::applicationPid())
                    .arg(++instances);
    registerDBusTrayTypes();
    // Not kept in a member: as a child of the item it is deleted with it, and ExportAdaptors in
    // show() finds it there.
    new StatusNotifierItemAdaptor(this);
    new DBusMenuExporter(menu, &m_menuObject, m_bus);
    // A watcher that restarts (the panel crashed, the shell was reloaded) has forgotten us.
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // Before show() there is no service or object for the watcher to find, so an unshown item
        // stays silent.
        if (m_shown)
            registerWithWatcher();
    });
}

StatusNotifierItem::~StatusNotifierItem()
{
    // Only show() puts anything on the bus, so an item never shown has nothing to withdraw. The
    // connection can outlive the item, hence the explicit removal.
    if (!m_shown)
        return;
    m_bus.unregisterService(m_service);
    m_bus.unregisterObject(itemPath);
    m_bus.unregisterObject(menuPath);
}

// Whether an icon would be seen: a watcher can run with no host to draw items, so both are asked
// for.
bool StatusNotifierItem::hostAvailable(const QDBusConnection& bus)
{
    // The connection is tested first because interface() is null on one that is not connected.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcherService))
        return false;
    // Read through Properties.Get, which needs no introspection data from the watcher.
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << watcherService << u"IsStatusNotifierHostRegistered"_s;
    // Blocks the caller for up to two seconds; an error or a time-out counts as no host.
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 2000);
    return reply.isValid() && reply.value().variant().toBool();
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    // Every size is rendered here, once, so a host's read only hands out the finished list.
    m_images = toDBusImages(icon);
    emit newIcon();
}

void StatusNotifierItem::setOverlay(const QIcon& overlay)
{
    // Kept even without an icon name, but then overlayImages() returns nothing and there is no
    // change to announce.
    m_overlay = toDBusImages(overlay);
    if (!m_iconName.isEmpty())
        emit newOverlayIcon();
}

DBusImageList StatusNotifierItem::overlayImages() const
{
    return m_iconName.isEmpty() ? DBusImageList() : m_overlay;
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    m_toolTip = text;
    emit newToolTip();
}

void StatusNotifierItem::show()
{
    if (m_shown)
        return;
    // Set before anything is exported, so that status() already says Active to a host that reads
    // at once and in the signal below.
    m_shown = true;
    m_bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors);
    m_bus.registerObject(menuPath, &m_menuObject, QDBusConnection::ExportAdaptors);
    m_bus.registerService(m_service);
    // Comes after the objects and the name are registered, since the watcher and hosts may call
    // back as soon as they hear of the item.
    registerWithWatcher();
    emit newStatus(status());
}

QString StatusNotifierItem::id() const
{
    return QCoreApplication::applicationName();
}

QString StatusNotifierItem::title() const
{
    return QGuiApplication::applicationDisplayName();
}

QString StatusNotifierItem::status() const
{
    return m_shown ? u"Active"_s : u"Passive"_s;
}

DBusToolTip StatusNotifierItem::toolTip() const
{
    // The text is sent as the title; the icon name, images and description stay empty.
    return {{}, {}, m_toolTip, {}};
}

void StatusNotifierItem::activate(int x, int y)
{
    // Some hosts send 0, 0 when they do not know the place; the popup then uses the cursor.
    const std::optional<QPoint> place = x == 0 && y == 0 ? std::nullopt : toLogical(x, y);
    // A known place becomes a one-pixel rectangle; an unknown one clears the place left by an
    // earlier click.
    m_iconGeometry = place ? QRect(*place, QSize(1, 1)) : QRect();
    // Emitted after the reply, so a host waiting on this call is not held by the popup.
    QMetaObject::invokeMethod(this, &Tray::activated, Qt::QueuedConnection);
}

void StatusNotifierItem::contextMenu(int x, int y)
{
    // popup() returns without waiting for a choice, so the host's call is not held while the menu
    // is open. A point on no screen falls back to the cursor.
    if (m_menu)
        m_menu->popup(toLogical(x, y).value_or(QCursor::pos()));
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                       u"RegisterStatusNotifierItem"_s);
    call << m_service;
    // Sent without waiting or reading the reply: if no watcher runs, the call fails unnoticed, and
    // the service watcher repeats it once one appears.
    m_bus.asyncCall(call);
}

#include "StatusNotifierItem.moc"
