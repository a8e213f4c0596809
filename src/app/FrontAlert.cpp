#include "app/FrontAlert.h"

#include "app/KeyGuard.h"
#include "platform/linux/WindowPlacement.h"

#include <QEvent>
#include <QMessageBox>
#include <QPointer>

namespace {

// Activates the box once it is mapped, so the window manager gives it the focus even while
// another window of the app, or of another application, holds it.
class FocusOnShow final : public QObject {
public:
    FocusOnShow(QMessageBox& box, KeyGuard* guard)
        : QObject(&box)
        , m_guard(guard)
    {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            if (m_guard)
                m_guard->start();
            QMetaObject::invokeMethod(
                this,
                [box = QPointer(static_cast<QWidget*>(watched))] {
                    if (box && box->isVisible())
                        WindowPlacement::activate(box);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    KeyGuard* m_guard;
};

} // namespace

namespace FrontAlert {

void prepare(QMessageBox& box, Keys keys)
{
    WindowPlacement::keepAboveOnAllWorkspaces(&box);
    new FocusOnShow(box, keys == Keys::guarded ? new KeyGuard(&box) : nullptr);
}

} // namespace FrontAlert
