/*
 * Merges every reason to sync into one due time and asks for a run when it comes. Requests set
 * m_soon, m_changeSettled or m_idle; nextRun picks the earliest and arm() hands it to the single
 * timer. fire() clears them and emits runRequested, after which nothing is armed until finished()
 * is called, so each run must be reported or no other follows.
 */
#include "core/autosync/SyncScheduler.h"

#include "platform/WallClockTimer.h"

#include <algorithm>

namespace {

QDateTime later(const QDateTime& from, std::chrono::seconds by)
{
    return from.addSecs(by.count());
}

void keepEarliest(std::optional<QDateTime>& due, const std::optional<QDateTime>& candidate)
{
    if (candidate && (!due || *candidate < *due))
        due = candidate;
}

} // namespace

SyncScheduler::SyncScheduler(Clock clock, std::unique_ptr<WallClockTimer> timer, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_timer(std::move(timer))
{
    connect(m_timer.get(), &WallClockTimer::timeout, this, &SyncScheduler::fire);
}

SyncScheduler::~SyncScheduler() = default;

void SyncScheduler::start()
{
    if (m_started)
        return;
    m_started = true;
    want(now());
}

void SyncScheduler::stop()
{
    // m_running stays as it is, so finished() still accepts the end of a run under way.
    m_started = false;
    m_soon.reset();
    m_firstChange.reset();
    m_changeSettled.reset();
    m_idle.reset();
    m_timer->stop();
}

void SyncScheduler::localChange()
{
    if (!m_started)
        return;
    const QDateTime at = now();
    if (!m_firstChange)
        m_firstChange = at;
    // Changes at 0, 2 and 4 s move the run to 3, 5 and 7 s; in an unbroken burst, one at 14 s
    // gives 15 s, not 17 s.
    m_changeSettled = std::min(later(at, settle), later(*m_firstChange, longestSettle));
    arm();
}

void SyncScheduler::popupOpened()
{
    // A popup opened and closed in a row does not start a helper each time.
    if (m_lastGood && now() < later(*m_lastGood, popupGap))
        return;
    want(now());
}

void SyncScheduler::woke()
{
    want(later(now(), afterWake));
}

void SyncScheduler::networkBack()
{
    want(now());
}

void SyncScheduler::runNow()
{
    want(now());
}

void SyncScheduler::want(const QDateTime& at)
{
    if (!m_started)
        return;
    keepEarliest(m_soon, at);
    arm();
}

std::optional<QDateTime> SyncScheduler::nextRun() const
{
    if (!m_started || m_running)
        return std::nullopt;
    std::optional<QDateTime> due;
    keepEarliest(due, m_soon);
    keepEarliest(due, m_changeSettled);
    keepEarliest(due, m_idle);
    return due;
}

void SyncScheduler::arm()
{
    if (const std::optional<QDateTime> due = nextRun())
        m_timer->arm(*due);
    else
        m_timer->stop();
}

void SyncScheduler::fire()
{
    const std::optional<QDateTime> due = nextRun();
    if (!due)
        return;
    // A timeout ahead of the due time only arms the timer again.
    if (*due > now()) {
        arm();
        return;
    }
    // The helper reads the file when it starts, so every change made until now goes with this
    // run; what asks from here on waits for it to end.
    m_running = true;
    m_soon.reset();
    m_firstChange.reset();
    m_changeSettled.reset();
    m_idle.reset();
    m_timer->stop();
    // Emitted last: a slot may call finished() at once, and the idle time set there must not be
    // cleared afterwards.
    emit runRequested();
}

void SyncScheduler::finished(bool ok)
{
    if (!m_running)
        return;
    m_running = false;
    const QDateTime at = now();
    if (ok) {
        m_backoff = std::chrono::seconds(0);
        m_lastGood = at;
        m_idle = later(at, every);
    } else {
        // Repeated failures wait 30, 60, 120, 240 and 480 s, then 900 s, where the cap cuts off
        // 960.
        m_backoff = m_backoff.count() == 0 ? firstRetry
                                           : std::min<std::chrono::seconds>(m_backoff * 2, every);
        // Without a recent good run, popupOpened() asks at once.
        m_lastGood.reset();
        m_idle = later(at, m_backoff);
    }
    if (!m_started)
        m_idle.reset();
    arm();
}
