#pragma once

#include "core/time/Clock.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class WallClockTimer;

// Decides when the sync helper runs while an account is connected: a few seconds after a change
// made here (one run for a burst of changes), soon after the popup opens, after a wake, when the
// network is back, and every quarter of an hour while nothing else asks. Never two runs at once:
// whatever asks during a run is served by exactly one more run after it. After a failed run it
// tries again after a back-off that doubles up to the quarter hour, which is also how a network
// that comes back unannounced is noticed. One wall-clock timer, armed only while a run is due,
// so it fires on time after a sleep; before start() and after stop() nothing is armed at all.
class SyncScheduler : public QObject {
    Q_OBJECT
public:
    // A change waits this long for the next one...
    static constexpr std::chrono::seconds settle{3};
    // ...but no longer than this after the first of a burst.
    static constexpr std::chrono::seconds longestSettle{15};
    // The network may need a moment after a wake.
    static constexpr std::chrono::seconds afterWake{5};
    // Opening the popup again this soon after a good run asks nothing.
    static constexpr std::chrono::seconds popupGap{20};
    static constexpr std::chrono::minutes every{15};
    static constexpr std::chrono::seconds firstRetry{30};

    // The timer is owned from here on.
    SyncScheduler(Clock clock, std::unique_ptr<WallClockTimer> timer, QObject* parent = nullptr);
    ~SyncScheduler() override;

    // From now on runs are asked for; the first one at once.
    void start();
    // Nothing is asked any more and the timer is stopped; a run still going is left to end.
    void stop();

    void localChange();
    void popupOpened();
    void woke();
    void networkBack();
    // The person asked ("지금 동기화").
    void runNow();
    // The run that runRequested started has ended.
    void finished(bool ok);

    bool running() const { return m_running; }
    // The moment the next run is due; absent while none is (or while one runs).
    std::optional<QDateTime> nextRun() const;

signals:
    // Start one run now and report its end with finished().
    void runRequested();

private:
    void want(const QDateTime& at);
    void arm();
    void fire();
    QDateTime now() const { return m_clock(); }

    Clock m_clock;
    std::unique_ptr<WallClockTimer> m_timer;
    bool m_started = false;
    bool m_running = false;
    // Asked for soon: at start, by the popup, a wake, the network or the person.
    std::optional<QDateTime> m_soon;
    // A burst of changes made here: its first one and when it will have settled.
    std::optional<QDateTime> m_firstChange;
    std::optional<QDateTime> m_changeSettled;
    // When nothing else asks: a quarter hour after a good run, the back-off after a failed one.
    std::optional<QDateTime> m_idle;
    std::chrono::seconds m_backoff{0};
    std::optional<QDateTime> m_lastGood;
};
