#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <ctime>

// Makes `id` the process's local zone and reports whether Qt's local time really follows it,
// so a test never passes merely because the machine happens to be in some zone.
inline bool useZone(const char* id)
{
    qputenv("TZ", id);
    tzset();
    const QTimeZone zone(id);
    if (!zone.isValid())
        return false;
    for (qint64 secs : {1735732800LL, 1751371200LL}) { // mid-January and July 2025
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
        if (instant.toLocalTime().offsetFromUtc() != zone.offsetFromUtc(instant))
            return false;
    }
    return true;
}
