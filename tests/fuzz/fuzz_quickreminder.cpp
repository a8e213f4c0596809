#include "core/time/LocalTime.h"
#include "core/time/QuickReminder.h"
#include "core/time/Recurrence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

// A zone with clock changes, so the day arithmetic meets gaps and repeated hours.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return 0;
}

// The first four bytes pick "now": with the top bit set, within two days of a clock change,
// otherwise anywhere in 2024-2026. The rest is the typed text (UTF-8). A reminder always lies
// after now, no later than the year 9999 (the longest amount is 9999 weeks, a written year has
// four digits), and leaves a task text; a repeat is a rule
// the app reads back, and its first reminder falls on a day the rule names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t seed = 0;
    const size_t head = size < sizeof seed ? size : sizeof seed;
    std::memcpy(&seed, data, head);
    constexpr qint64 day = 24 * 3600;
    constexpr qint64 changes[] = {1711846800, 1729990800, 1743296400, 1761440400}; // 2024-2025
    const qint64 secs = (seed & 0x80000000u)
                            ? changes[seed % 4] - 2 * day + (seed >> 2) % (4 * day)
                            : 1704067200 + seed % (3 * 366 * day); // from 2024-01-01
    const QDateTime now = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + head),
                                           static_cast<qsizetype>(size - head));

    const auto reminder = QuickReminder::parse(text, now);
    if (!reminder)
        return 0;
    if (!reminder->date.isValid() || reminder->date <= now || reminder->date.date().year() > 9999 ||
        reminder->text.isEmpty())
        std::abort();
    if (QuickReminder::label(reminder->date, now).isEmpty() || reminder->preview(now).isEmpty())
        std::abort();
    if (!reminder->repeat.isEmpty()) {
        const auto recurrence = Recurrence::fromRule(reminder->repeat);
        if (!recurrence || recurrence->rule() != reminder->repeat ||
            !recurrence->occursOn(LocalTime::dayOf(reminder->date)))
            std::abort();
    }
    return 0;
}
