#pragma once

#include <QDateTime>

#include <functional>

// Where "now" comes from. The app uses the system's clock; a test sets the time directly.
using Clock = std::function<QDateTime()>;

// The system's clock, in UTC.
inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}
