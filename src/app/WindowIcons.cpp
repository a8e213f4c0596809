#include "app/WindowIcons.h"

#include "ui/common/Icons.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

WindowIcons::WindowIcons(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool WindowIcons::showsIcon(Qt::WindowFlags flags)
{
    const Qt::WindowType type = Qt::WindowType(int(flags & Qt::WindowType_Mask));
    return (type == Qt::Window || type == Qt::Dialog) &&
           !(flags & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint));
}

bool WindowIcons::eventFilter(QObject* watched, QEvent* event)
{
    // Show comes after the native window is made and before it is mapped, so the window
    // manager finds the icon when it frames the window.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !widget->testAttribute(Qt::WA_SetWindowIcon) &&
            showsIcon(widget->windowFlags())) {
            if (m_icon.isNull())
                m_icon = Icons::appIcon();
            widget->setWindowIcon(m_icon);
        }
    }
    return QObject::eventFilter(watched, event);
}
