#pragma once

#include "platform/linux/HotKey.h"

#include <QList>

#include <xcb/xcb.h>

class QSocketNotifier;
struct _XCBKeySymbols;

// Ctrl+Alt+P as a passive key grab on the X root window, over a connection of its own: it
// does not depend on Qt's platform, and it hears every keyboard-mapping change.
class X11HotKey final : public HotKey {
    Q_OBJECT
public:
    // Nothing when no X display can be reached.
    static std::unique_ptr<X11HotKey> open(QObject* parent);
    ~X11HotKey() override;

    // Whether another client held one of the key combinations at the last grab.
    bool ownedElsewhere() const { return m_ownedElsewhere; }

private:
    X11HotKey(xcb_connection_t* connection, xcb_window_t root, QObject* parent);

    void grab();
    void ungrab();
    // NumLock sits on whichever modifier the keymap puts it on; the lock variants are
    // grabbed too, since a grab only matches the exact modifier state.
    QList<uint16_t> lockVariants();
    void readEvents();
    void handle(const xcb_generic_event_t* event);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    _XCBKeySymbols* m_symbols;
    QSocketNotifier* m_notifier = nullptr;
    QList<xcb_keycode_t> m_keycodes;
    QList<uint16_t> m_variants;
    xcb_timestamp_t m_lastRelease = 0;
    bool m_ownedElsewhere = false;
};
