#pragma once

#include "core/time/TimeList.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Store;
class SystemEvents;
class WallClockTimer;

// Fires the daily times and the to-dos' own reminders, each exactly once, also across restarts.
// One wall-clock timer is armed for the next moment anything can come due. Main thread only.
class Scheduler : public QObject {
    Q_OBJECT
public:
    // With the platform's services, owned from here on. Without events, a wake, a clock change
    // or a time-zone change is noticed only at the next armed moment.
    Scheduler(Store& store, std::unique_ptr<WallClockTimer> timer,
              std::unique_ptr<SystemEvents> events, QObject* parent = nullptr);
    ~Scheduler() override;

    // Subscribes and arms; does nothing at all while the to-do file is blocked.
    void start();
    // Fires what is due at `now`.
    void check(const QDateTime& now);
    // Marks the latest daily time at or before `now` as fired, without firing it.
    void skipPast(const QDateTime& now);
    // Checks now and re-arms the timer for the next daily time or own reminder.
    void refresh();
    // The moment the timer is armed for, if any.
    std::optional<QDateTime> armedFor() const;
    // The wake, clock and zone events it listens to, for others that care too; may be null.
    SystemEvents* events() const { return m_events.get(); }

    static constexpr qint64 grace = 4 * 3600;

signals:
    // The to-dos to remind of: open ones without an own time for a daily time, and those whose
    // own reminder came due (already cleared in the store).
    void onFire(const QSet<QUuid>& ids);

private:
    bool claim(const QDateTime& slot, const QDateTime& now);
    std::optional<QDateTime> lastSlot(const QDateTime& now) const;
    // The store's clock: one "now" for the store, its file and the reminders.
    QDateTime now() const;

    Store& m_store;
    std::unique_ptr<WallClockTimer> m_timer;
    std::unique_ptr<SystemEvents> m_events;
    bool m_started = false;
};
