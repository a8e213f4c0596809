#include "core/time/TimeList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any text: parse gives sorted, unique, in-range times whose stored form reads back the same,
// and the same result as reading the text without shortening its runs of blanks; repair never
// fails and always gives a stored form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto parsed = TimeList::parse(text);
    // The verbatim reading is quadratic in a run of blanks: compare only where it stays quick.
    if (text.size() <= 4096 && parsed != TimeList::parseVerbatim(text))
        std::abort();
    if (const auto& times = parsed) {
        for (qsizetype i = 0; i < times->size(); ++i) {
            const TimeList::Time& t = times->at(i);
            if (t.h < 0 || t.h > 23 || t.m < 0 || t.m > 59)
                std::abort();
            if (i > 0 && !(times->at(i - 1) < t))
                std::abort();
        }
        const QString stored = TimeList::format(*times);
        if (TimeList::parse(stored) != times || TimeList::repair(text) != stored)
            std::abort();
    }

    const QString repaired = TimeList::repair(text);
    const auto again = TimeList::parse(repaired);
    if (!again || TimeList::format(*again) != repaired)
        std::abort();
    return 0;
}
