#include "platform/linux/HotKey.h"

#include "platform/linux/KGlobalAccelHotKey.h"
#include "platform/linux/PortalHotKey.h"
#include "platform/linux/X11HotKey.h"

#include <QKeySequence>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Where no layer offers a global shortcut: users can still bind `ramong --show-popover`.
class InertHotKey final : public HotKey {
public:
    explicit InertHotKey(QObject* parent)
        : HotKey(parent)
    {
    }
};

// Under Wayland the app runs on XWayland, whose key grab only hears keys while an X window
// has the focus: the desktop's own services come first there.
bool waylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland" ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

std::unique_ptr<HotKey> HotKey::create(QObject* parent)
{
    using Layer = std::function<std::unique_ptr<HotKey>()>;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const Layer x11 = [&] { return X11HotKey::open(parent); };
    const Layer kde = [&] { return KGlobalAccelHotKey::open(bus, parent); };
    const Layer portal = [&] { return PortalHotKey::open(bus, parent); };
    const QList<Layer> layers =
        waylandSession() ? QList<Layer>{kde, portal, x11} : QList<Layer>{x11, kde, portal};
    for (const Layer& layer : layers) {
        if (std::unique_ptr<HotKey> hotKey = layer())
            return hotKey;
    }
    return std::make_unique<InertHotKey>(parent);
}

QString HotKey::nativeText() const
{
    return QKeySequence(chord).toString(QKeySequence::NativeText);
}

QString HotKey::actionDescription()
{
    return u"할 일 입력 열기"_s;
}
