/*
 * Turns daily times into UTC instants and picks among them by linear scan. nextSlot and lastSlot
 * both draw on slotsAround, looking one day forward or back; nextDue weighs the next slot against
 * the to-dos' own reminders, while nextOccurrence ignores daily times and asks the repeat rule. No
 * state is kept between calls.
 */
#include "core/time/Calendar.h"

#include "core/time/LocalTime.h"
#include "core/time/Recurrence.h"

#include <algorithm>

namespace Calendar {

QList<QDateTime> slotsAround(const QList<TimeList::Time>& times, const QDateTime& around,
                             int adjacentDay)
{
    const QDate day = LocalTime::dayOf(around);
    QList<QDate> days{day};
    if (const QDate other = day.addDays(adjacentDay); other.isValid())
        days << other;
    QList<QDateTime> result;
    for (const QDate& d : std::as_const(days)) {
        for (const TimeList::Time& time : times) {
            // Can yield duplicates: when clocks jump from 02:00 to 03:00, 02:15 and 02:30 both
            // land on 03:00.
            if (const std::optional<QDateTime> slot = LocalTime::at(d, time.h, time.m))
                result << *slot;
        }
    }
    return result;
}

std::optional<QDateTime> nextSlot(const QList<TimeList::Time>& times, const QDateTime& after)
{
    std::optional<QDateTime> best;
    for (const QDateTime& t : slotsAround(times, after, +1)) {
        // Strictly later, so a slot's own instant moves on: with only 09:00 listed, 09:00 today
        // gives 09:00 tomorrow.
        if (t > after && (!best || t < *best))
            best = t;
    }
    return best;
}

std::optional<QDateTime> lastSlot(const QList<TimeList::Time>& times, const QDateTime& now)
{
    std::optional<QDateTime> best;
    for (const QDateTime& t : slotsAround(times, now, -1)) {
        // Inclusive, unlike nextSlot: a slot exactly at `now` is the last one, not the next.
        if (t <= now && (!best || t > *best))
            best = t;
    }
    return best;
}

std::optional<QDateTime> nextDue(const QList<Todo>& todos, const QList<TimeList::Time>& times,
                                 const QDateTime& after, Slots counting)
{
    // One pass: the earliest own reminder, and whether anyone waits for a daily time; the list
    // is neither copied nor sorted.
    std::optional<QDateTime> next;
    bool active = false;
    for (const Todo& todo : todos) {
        if (todo.done)
            continue;
        if (!todo.remindAt)
            active = true;
        else if (!next || *todo.remindAt < *next)
            next = todo.remindAt;
    }
    // Under whileActive, an empty list, or one where every to-do is done, gives nothing even when
    // daily times exist.
    if (counting == Slots::always || active) {
        if (const std::optional<QDateTime> slot = nextSlot(times, after);
            slot && (!next || *slot < *next))
            next = slot;
    }
    return next;
}

std::optional<QDateTime> nextOccurrence(const Todo& todo, const QDateTime& after)
{
    if (!todo.repeat || !todo.remindAt)
        return std::nullopt;
    const std::optional<Recurrence> repeat = Recurrence::fromRule(*todo.repeat);
    if (!repeat)
        return std::nullopt;
    return repeat->nextAfter(after, *todo.remindAt);
}

} // namespace Calendar
