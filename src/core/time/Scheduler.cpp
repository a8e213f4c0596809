#include "core/time/Scheduler.h"

#include "core/time/Calendar.h"
#include "core/todos/IsoDate.h"
#include "core/todos/Store.h"
#include "platform/SystemEvents.h"
#include "platform/WallClockTimer.h"

namespace {

QList<TimeList::Time> dailyTimes(const Store& store)
{
    return TimeList::parse(store.timesText()).value_or(QList<TimeList::Time>());
}

// The slot in the to-do file's date form; one outside its years gets Qt's form, so that it too
// is claimed only once.
QString slotText(const QDateTime& slot)
{
    if (std::optional<QString> text = IsoDate::format(slot))
        return *std::move(text);
    return slot.toUTC().toString(Qt::ISODate);
}

} // namespace

Scheduler::Scheduler(Store& store, std::unique_ptr<WallClockTimer> timer,
                     std::unique_ptr<SystemEvents> events, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_timer(std::move(timer))
    , m_events(std::move(events))
{
    connect(m_timer.get(), &WallClockTimer::timeout, this, &Scheduler::refresh);
}

Scheduler::~Scheduler() = default;

QDateTime Scheduler::now() const
{
    return m_store.now();
}

std::optional<QDateTime> Scheduler::lastSlot(const QDateTime& now) const
{
    return Calendar::lastSlot(dailyTimes(m_store), now);
}

bool Scheduler::claim(const QDateTime& slot, const QDateTime& now)
{
    const QString text = slotText(slot);
    const QString last = m_store.lastFiredSlot();
    if (last == text)
        return false;
    // Never back to an earlier slot: with the clock set back or the zone moved west, a daily
    // time already fired would come round again. A claim more than a day ahead of now was made
    // under a clock set wrong, and is not kept, or it would silence the times until then.
    if (const std::optional<QDateTime> claimed = IsoDate::parse(QStringView(last));
        claimed && *claimed >= slot && now.secsTo(*claimed) <= 24 * 3600)
        return false;
    m_store.setLastFiredSlot(text);
    return true;
}

void Scheduler::check(const QDateTime& now)
{
    // The store's scheduledTodos that are due; their order does not matter here. A repeating
    // one moves on to its next occurrence after now, so however many passed (asleep, not
    // running) it fires once.
    QSet<QUuid> due;
    QSet<QUuid> once;
    QList<std::pair<QUuid, QDateTime>> repeating;
    for (const Todo& todo : m_store.todos()) {
        if (todo.done || !todo.remindAt || *todo.remindAt > now)
            continue;
        due.insert(todo.id);
        if (const std::optional<QDateTime> next = Calendar::nextOccurrence(todo, now))
            repeating.append({todo.id, *next});
        else
            once.insert(todo.id);
    }
    QSet<QUuid> fire = due;

    // A time missed by more than the grace (asleep, not running) is claimed but stays quiet.
    const std::optional<QDateTime> slot = lastSlot(now);
    if (slot && claim(*slot, now) && slot->msecsTo(now) < grace * 1000) {
        for (const Todo& todo : m_store.activeTodos()) {
            if (todo.createdAt <= *slot)
                fire.insert(todo.id);
        }
    }

    m_store.schedule(once, std::nullopt);
    for (const auto& [id, next] : std::as_const(repeating))
        m_store.schedule({id}, next);
    if (!fire.isEmpty())
        emit onFire(fire);
}

void Scheduler::skipPast(const QDateTime& now)
{
    if (const std::optional<QDateTime> slot = lastSlot(now))
        claim(*slot, now);
}

void Scheduler::refresh()
{
    m_timer->stop();
    const QDateTime at = now();
    check(at);
    const std::optional<QDateTime> next =
        Calendar::nextDue(m_store.todos(), dailyTimes(m_store), at, Calendar::Slots::always);
    if (next)
        m_timer->arm(*next);
}

std::optional<QDateTime> Scheduler::armedFor() const
{
    return m_timer->armedFor();
}

void Scheduler::start()
{
    if (m_started || m_store.blocked())
        return;
    m_started = true;
    // Queued, so each runs from the main loop once the change has been applied.
    for (auto signal :
         {&SystemEvents::woke, &SystemEvents::clockChanged, &SystemEvents::timeZoneChanged}) {
        if (m_events)
            connect(m_events.get(), signal, this, &Scheduler::refresh, Qt::QueuedConnection);
    }
    connect(&m_store, &Store::todosChanged, this, &Scheduler::refresh, Qt::QueuedConnection);
    connect(&m_store, &Store::timesTextChanged, this, [this] {
        skipPast(now());
        refresh();
    });
    refresh();
}
