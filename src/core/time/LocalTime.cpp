#include "core/time/LocalTime.h"

#include <algorithm>
#include <array>

namespace {

constexpr qint64 kDay = 24 * 3600;

qint64 wallAt(qint64 utc)
{
    return utc + QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toLocalTime().offsetFromUtc();
}

} // namespace

namespace LocalTime {

std::optional<QDateTime> at(QDate day, int h, int m)
{
    if (!day.isValid() || h < 0 || h > 23 || m < 0 || m > 59)
        return std::nullopt;
    // The wall-clock reading as if it were UTC; a true instant t has wallAt(t) == wall.
    const qint64 wall = QDateTime(day, QTime(h, m), Qt::UTC).toSecsSinceEpoch();
    // The offsets in force a day either side: no real zone changes twice within two days.
    const qint64 before = wall - (wallAt(wall - kDay) - (wall - kDay));
    const qint64 after = wall - (wallAt(wall + kDay) - (wall + kDay));
    std::array<qint64, 2> candidates{std::min(before, after), std::max(before, after)};
    for (qint64 t : candidates) {
        if (wallAt(t) == wall)
            return QDateTime::fromSecsSinceEpoch(t, Qt::UTC); // the earlier one first
    }
    // In a gap: the earlier candidate reads before the wanted time, the later one after it;
    // the first instant reading later than the wanted time is where the clocks jumped to.
    qint64 lo = candidates[0];
    qint64 hi = candidates[1];
    if (!(wallAt(lo) < wall && wallAt(hi) > wall))
        return std::nullopt;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (wallAt(mid) > wall ? hi : lo) = mid;
    }
    return QDateTime::fromSecsSinceEpoch(hi, Qt::UTC);
}

QDate dayOf(const QDateTime& instant)
{
    return instant.toLocalTime().date();
}

QTime timeOf(const QDateTime& instant)
{
    return instant.toLocalTime().time();
}

} // namespace LocalTime
