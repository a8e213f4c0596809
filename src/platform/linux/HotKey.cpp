#include "HotKey.h"

#include "X11HotKey.h"

#include <QKeySequence>

namespace {

// Where no layer offers a global shortcut: users can still bind `ramong --show-popover`.
class InertHotKey final : public HotKey {
public:
    explicit InertHotKey(QObject* parent)
        : HotKey(parent)
    {
    }
};

} // namespace

std::unique_ptr<HotKey> HotKey::create(QObject* parent)
{
    if (std::unique_ptr<HotKey> x11 = X11HotKey::connect(parent))
        return x11;
    return std::make_unique<InertHotKey>(parent);
}

QString HotKey::nativeText() const
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P).toString(QKeySequence::NativeText);
}
