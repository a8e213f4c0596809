#include "ui/common/MinuteClock.h"

#include <QDateTime>
#include <QEvent>
#include <QWidget>

MinuteClock::MinuteClock(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        emit minuteChanged();
        armForNextMinute();
    });
}

void MinuteClock::watch(QWidget* view)
{
    m_views.append(view);
    view->installEventFilter(this);
    update();
}

bool MinuteClock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        update();
    return QObject::eventFilter(watched, event);
}

void MinuteClock::update()
{
    bool anyVisible = false;
    for (const QPointer<QWidget>& view : m_views)
        anyVisible = anyVisible || (view && view->isVisible());
    if (!anyVisible) {
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        // What was shown may be from an earlier minute.
        emit minuteChanged();
        armForNextMinute();
    }
}

void MinuteClock::armForNextMinute()
{
    // Re-aligned on every tick, so a late wake-up or a clock change never drifts the labels.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 toNext = 60'000 - now % 60'000;
    m_timer.start(int(toNext) + 5);
}
