#include "platform/linux/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t allDesktops = 0xFFFFFFFF;
constexpr uint32_t stateAdd = 1;
// A request on the user's behalf: window managers grant it even while another
// application has the focus, where a plain application request may only flash.
constexpr uint32_t sourcePager = 2;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* qtConnection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window's own id, creating it if need be: QWidget::winId() keeps the old one when the
// flags of a shown window change, which makes Qt replace its native window.
xcb_window_t nativeId(QWidget* window)
{
    window->winId();
    return xcb_window_t(window->windowHandle()->winId());
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type,
                std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(c, 0, rootOf(c, window),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// The window manager reads these when it maps the window and drops them when the window
// is hidden, so they are written before every showing. A window already shown is asked
// through the root window instead, as a mapped window's state belongs to the manager.
void applyAboveOnAllWorkspaces(QWidget* window, bool mapped)
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return;
    const xcb_window_t id = nativeId(window);
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (mapped) {
        sendToRoot(c, id, state, {stateAdd, above, sticky, 1, 0});
        sendToRoot(c, id, desktop, {allDesktops, 1, 0, 0, 0});
    } else {
        const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
        QList<xcb_atom_t> atoms;
        if (current && current->format == 32) {
            const auto* values =
                static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
            atoms = QList<xcb_atom_t>(values, values + current->value_len);
        }
        for (const xcb_atom_t wanted : {above, sticky}) {
            if (!atoms.contains(wanted))
                atoms << wanted;
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &allDesktops);
    }
    xcb_flush(c);
}

// Writes the properties whenever the window is about to be shown again.
class AboveOnAllWorkspaces final : public QObject {
public:
    static inline const QString name = QStringLiteral("ruk-above-on-all-workspaces");

    explicit AboveOnAllWorkspaces(QWidget* window)
        : QObject(window)
    {
        setObjectName(name);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            applyAboveOnAllWorkspaces(static_cast<QWidget*>(watched), false);
        return false;
    }
};

// A timestamp from the server itself, newer than any input the other application had:
// a property change on a window of a connection of our own reports the server's time.
xcb_timestamp_t serverTime()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            0, nullptr);
        xcb_flush(c);
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (found)
                time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (found)
                break;
        }
    }
    xcb_disconnect(c);
    return time;
}

} // namespace

namespace WindowPlacement {

void keepAboveOnAllWorkspaces(QWidget* window)
{
    if (!(window->windowFlags() & Qt::WindowStaysOnTopHint)) {
        // Changing the flags of a shown window hides it.
        const bool shown = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
        if (shown)
            window->show();
    }
    if (!window->findChild<QObject*>(AboveOnAllWorkspaces::name, Qt::FindDirectChildrenOnly))
        window->installEventFilter(new AboveOnAllWorkspaces(window));
    if (window->isVisible())
        applyAboveOnAllWorkspaces(window, true);
}

void activate(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    xcb_connection_t* c = qtConnection();
    if (!c)
        return;
    const xcb_window_t id = nativeId(window);
    const xcb_timestamp_t time = serverTime();
    // Managers that prevent focus stealing compare the window's last user time too.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_USER_TIME"),
                        XCB_ATOM_CARDINAL, 32, 1, &time);
    sendToRoot(c, id, atom(c, "_NET_ACTIVE_WINDOW"), {sourcePager, time, 0, 0, 0});
    xcb_flush(c);
}

void flush()
{
    if (xcb_connection_t* c = qtConnection())
        xcb_flush(c);
}

} // namespace WindowPlacement
