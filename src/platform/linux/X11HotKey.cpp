/*
 * Turns a passive key grab on the X root window into the pressed signal. open() makes the
 * connection, and the constructor ties its socket to readEvents and places the grabs. readEvents
 * drains the queue and passes each event to handle, which emits for the chord or, after a keyboard
 * change, runs ungrab and then grab. m_keycodes and m_variants describe the grabs held at the
 * moment, so ungrab has to run before grab fills them anew.
 */
#include "platform/linux/X11HotKey.h"

#include <QSocketNotifier>

#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

static_assert(HotKey::chord.key() >= Qt::Key_A && HotKey::chord.key() <= Qt::Key_Z,
              "a letter's keysym is its lower-case code");
// Counts the letter's place from A and adds it to 'a'. For P that is 15, which gives 'p' (0x70).
constexpr xcb_keysym_t keysymOfChord = xcb_keysym_t(HotKey::chord.key() - Qt::Key_A + 'a');
constexpr xcb_keysym_t keysymNumLock = 0xff7f;
// Alt is taken to be Mod1. Control and Alt together give 4 | 8 = 12.
constexpr uint16_t shortcut =
    (HotKey::chord.keyboardModifiers().testFlag(Qt::ControlModifier) ? XCB_MOD_MASK_CONTROL : 0) |
    (HotKey::chord.keyboardModifiers().testFlag(Qt::AltModifier) ? XCB_MOD_MASK_1 : 0);
// The modifiers that make another shortcut; locks and the rest do not count.
constexpr uint16_t significant =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr uint8_t badAccess = 10;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

std::unique_ptr<X11HotKey> X11HotKey::open(QObject* parent)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // failed connection still has to be disconnected to free it.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // screenNumber is the display's default screen; the iterator steps that many times to reach
    // its root window.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return std::unique_ptr<X11HotKey>(new X11HotKey(connection, screens.data->root, parent));
}

X11HotKey::X11HotKey(xcb_connection_t* connection, xcb_window_t root, QObject* parent)
    : HotKey(parent)
    , m_connection(connection)
    , m_root(root)
    , m_symbols(xcb_key_symbols_alloc(connection))
{
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &X11HotKey::readEvents);
    grab();
}

X11HotKey::~X11HotKey()
{
    // The notifier must let go of the descriptor before the connection closes it.
    delete m_notifier;
    ungrab();
    xcb_flush(m_connection);
    xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

QList<uint16_t> X11HotKey::lockVariants()
{
    uint16_t numLock = 0;
    const Reply<xcb_get_modifier_mapping_reply_t> map(xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (map) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
        const int perModifier = map->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                // The reply is eight rows of perModifier codes, in the order of the mask bits, and
                // 0 fills an unused slot. With four codes per row, Mod2 is row 4: it starts at
                // index 16 and its mask is 1 << 4 = 16.
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (code && xcb_key_symbols_get_keysym(m_symbols, code, 0) == keysymNumLock)
                    numLock = uint16_t(1u << modifier);
            }
        }
    }
    // With NumLock on Mod2 the variants are 0, 2, 16 and 18: no lock, CapsLock, NumLock and both.
    // With no NumLock in the keymap only the first two remain.
    QList<uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock)
        variants << numLock << uint16_t(numLock | XCB_MOD_MASK_LOCK);
    return variants;
}

void X11HotKey::grab()
{
    m_variants = lockVariants();
    m_keycodes.clear();
    // One keysym can sit on several keys, so each keycode found is grabbed. The array ends at
    // XCB_NO_SYMBOL and is ours to free; null leaves m_keycodes empty and nothing is grabbed.
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysymOfChord)) {
        for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
            m_keycodes << *code;
        std::free(codes);
    }
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t code : std::as_const(m_keycodes)) {
        for (const uint16_t variant : std::as_const(m_variants)) {
            // All grabs are sent before any result is awaited, so the checks below don't cost a
            // round trip each. Two keycodes and four variants make eight requests.
            cookies << xcb_grab_key_checked(m_connection, 1, m_root, shortcut | variant, code,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        }
    }
    // Another client's grab of the same keys fails with BadAccess: the shortcut is theirs.
    m_ownedElsewhere = false;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        // Null means the grab succeeded. Errors other than BadAccess are freed here without
        // marking the shortcut as taken.
        const Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        m_ownedElsewhere = m_ownedElsewhere || (error && error->error_code == badAccess);
    }
    // The replies above may have pulled events into xcb's queue, where the notifier
    // would not see them.
    readEvents();
}

void X11HotKey::ungrab()
{
    for (const xcb_keycode_t code : std::as_const(m_keycodes)) {
        for (const uint16_t variant : std::as_const(m_variants))
            xcb_ungrab_key(m_connection, code, m_root, shortcut | variant);
    }
    m_keycodes.clear();
}

void X11HotKey::readEvents()
{
    // Polling doesn't block, so the loop ends once nothing is waiting. Each event is heap memory
    // that the caller frees.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
    // A closed display keeps the socket readable: stop listening rather than spin on it.
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
    else
        xcb_flush(m_connection);
}

void X11HotKey::handle(const xcb_generic_event_t* event)
{
    // The top bit only marks an event that another client sent, so it is masked off before the
    // type is compared.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // A held key repeats as a release and a press at the same moment: one press only.
        const bool repeat = press->time == m_lastRelease;
        // Locks are masked out of the state: Ctrl+Alt with NumLock is 28, and 28 & 77 = 12
        // matches, while an added Shift leaves 13 and doesn't. The signal is queued, so its
        // receivers run after the event loop in readEvents has finished.
        if (!repeat && m_keycodes.contains(press->detail) &&
            (press->state & significant) == shortcut)
            QMetaObject::invokeMethod(this, &HotKey::pressed, Qt::QueuedConnection);
        break;
    }
    case XCB_KEY_RELEASE:
        m_lastRelease = reinterpret_cast<const xcb_key_release_event_t*>(event)->time;
        break;
    case XCB_MAPPING_NOTIFY: {
        auto* mapping = const_cast<xcb_mapping_notify_event_t*>(
            reinterpret_cast<const xcb_mapping_notify_event_t*>(event));
        if (mapping->request == XCB_MAPPING_POINTER)
            break;
        // P or NumLock may sit on other keys now: the old grabs would catch the wrong ones.
        xcb_refresh_keyboard_mapping(m_symbols, mapping);
        ungrab();
        grab();
        break;
    }
    default:
        break;
    }
}
