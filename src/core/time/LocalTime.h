#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// Day arithmetic in the process's local zone, read afresh on every call (a changed TZ or
// /etc/localtime counts at once). Every instant returned is in UTC. Qt alone gives an invalid
// value for a wall-clock time inside a daylight-saving gap and the later of two repeated times;
// reminders want the next existing time and the first occurrence, so all local "day at h:m"
// questions go through here.
namespace LocalTime {

// The UTC instant of h:mm:00 local time on `day`.
// - A time that does not exist on that day (clocks jump forward over it) gives the first instant
//   after the jump: 02:30 on a 02:00→03:00 day gives 03:00, 02:15 on a 02:00→02:30 day 02:30.
// - A time that occurs twice (clocks turned back) gives the earlier occurrence.
// Nothing for an invalid day, an hour outside 0-23 or a minute outside 0-59.
std::optional<QDateTime> at(QDate day, int h, int m);

// The local calendar day on which `instant` falls.
QDate dayOf(const QDateTime& instant);

// The local wall-clock time of `instant` (seconds kept).
QTime timeOf(const QDateTime& instant);

} // namespace LocalTime
