#pragma once

#include "core/time/TimeList.h"
#include "core/todos/Todo.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The daily times placed on calendar days (slots), and the next moment a reminder is due. One
// computation for the scheduler, which arms its timer for it, and the store, which shows it.
namespace Calendar {

// Each time placed on the local day of `around` and on the day `adjacentDay` (±1) away, as UTC
// instants, unsorted.
QList<QDateTime> slotsAround(const QList<TimeList::Time>& times, const QDateTime& around,
                             int adjacentDay);
// The first daily time after `after`: today's or tomorrow's.
std::optional<QDateTime> nextSlot(const QList<TimeList::Time>& times, const QDateTime& after);
// The latest daily time at or before `now`: today's or yesterday's.
std::optional<QDateTime> lastSlot(const QList<TimeList::Time>& times, const QDateTime& now);

enum class Slots {
    always,      // a daily time counts even with nothing to remind of (it is claimed)
    whileActive, // only while an open to-do without an own reminder waits for one
};

// The earlier of the next daily time after `after` and the earliest own reminder of an open
// to-do (which may lie before `after`, when it is due and not yet fired).
std::optional<QDateTime> nextDue(const QList<Todo>& todos, const QList<TimeList::Time>& times,
                                 const QDateTime& after, Slots counting);

// The occurrence of a repeating to-do after `after`, at the rule's time of day (or, in a rule
// without one, the wall-clock time of its reminder), so a daylight-saving change keeps 10:00 at
// 10:00 and a snoozed reminder comes back to it; nothing when it does not repeat, has no
// reminder, or holds a rule this version cannot read.
std::optional<QDateTime> nextOccurrence(const Todo& todo, const QDateTime& after);

} // namespace Calendar
