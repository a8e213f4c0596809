#include "app/CaretRest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CaretRest::CaretRest(std::chrono::milliseconds after, QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(after);
    connect(&m_timer, &QTimer::timeout, this, &CaretRest::rest);
    // Counted from the first input: an app nobody touches has no caret to rest.
    qApp->installEventFilter(this);
}

CaretRest::~CaretRest()
{
    wake();
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
        wake();
        m_timer.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretRest::rest()
{
    if (m_resting)
        return;
    QStyleHints* hints = QGuiApplication::styleHints();
    m_flashTime = hints->cursorFlashTime();
    // A flash time of 0 is Qt's "do not blink": the fields drop their blink timers at once.
    hints->setCursorFlashTime(0);
    m_resting = true;
}

void CaretRest::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}
