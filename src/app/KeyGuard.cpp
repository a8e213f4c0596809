#include "app/KeyGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

KeyGuard::KeyGuard(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

void KeyGuard::start()
{
    m_since.start();
    // Watched only for the moment: the filter goes with the first event after it.
    qApp->installEventFilter(this);
}

bool KeyGuard::guarding() const
{
    return m_since.isValid() && m_since.elapsed() < guardMs;
}

bool KeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!guarding()) {
        qApp->removeEventFilter(this);
        return false;
    }
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, so that no shortcut of the window acts on it either.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        return true;
    case QEvent::Close:
        // The window manager's close key; the app's own closing is not spontaneous.
        if (watched == m_window && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}
