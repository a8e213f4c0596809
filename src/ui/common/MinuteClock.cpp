/*
 * A single-shot timer serves a list of watched widgets: arm asks each visible one when it changes
 * next and sleeps until the soonest answer, and the timeout emits minuteChanged and arms again.
 * Show and hide events reach update through the event filter, which stops the timer once no
 * watched widget is visible.
 */
#include "ui/common/MinuteClock.h"

#include <QDateTime>
#include <QEvent>
#include <QTimeZone>
#include <QWidget>

#include <algorithm>

MinuteClock::MinuteClock(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Emitted before arming, so a view that changes in a slot is asked for its next change in
        // its new state.
        emit minuteChanged();
        arm();
    });
}

void MinuteClock::watch(QWidget* view, NextChange next)
{
    m_views.append({view, std::move(next)});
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
    // A deleted view leaves a null pointer, which the visibility test below would dereference.
    m_views.removeIf([](const Watcher& watcher) { return !watcher.view; });
    const bool anyVisible = std::any_of(m_views.cbegin(), m_views.cend(),
                                        [](const Watcher& w) { return w.view->isVisible(); });
    if (!anyVisible) {
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        // What was shown may be from an earlier minute.
        emit minuteChanged();
        arm();
    } else {
        arm();
    }
}

void MinuteClock::rearm()
{
    if (m_timer.isActive())
        arm();
}

void MinuteClock::tickNow()
{
    if (!m_timer.isActive())
        return;
    emit minuteChanged();
    arm();
}

// The wait is kept between one second and a day: 20 ms becomes 1,000, and the 90,000,000 ms of a
// 25-hour day become 86,400,000, which fits an int. A capped wait ticks early and is armed again.
void MinuteClock::arm()
{
    std::optional<qint64> soonest;
    for (const Watcher& watcher : std::as_const(m_views)) {
        if (!watcher.view || !watcher.view->isVisible())
            continue;
        const std::optional<qint64> next = watcher.next ? watcher.next() : toNextMinute();
        if (next && (!soonest || *next < *soonest))
            soonest = next;
    }
    // A wait from an earlier call may still be pending.
    if (!soonest) {
        m_timer.stop();
        return;
    }
    // A little after the change, so the views see the new minute; never a busy loop.
    m_timer.start(int(std::clamp<qint64>(*soonest + 5, 1000, 24 * 3600 * 1000)));
}

qint64 MinuteClock::toNextMinute()
{
    // Re-aligned on every tick, so a late wake-up or a clock change never drifts the labels.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // From 1 to 60,000 and never 0: at 125,000 ms this gives 55,000, and exactly on a minute a
    // full 60,000.
    return 60'000 - now % 60'000;
}

qint64 MinuteClock::toNextDay()
{
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime next = now.date().addDays(1).startOfDay();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (zone.hasTransitions()) {
        // At 01:00 a transition due at 03:00 comes before the next midnight, so it decides the
        // wait.
        const QTimeZone::OffsetData transition = zone.nextTransition(now);
        if (transition.atUtc.isValid() && transition.atUtc < next)
            next = transition.atUtc;
    }
    return std::max<qint64>(now.msecsTo(next), 0);
}
