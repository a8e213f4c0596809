/*
 * Chooses the sentence and colour shown under the daily-times field from how the draft parses:
 * times to announce, an empty list that turns the regular reminders off, or text that cannot be
 * read.
 */
#include "ui/settings/TimesHint.h"

#include "core/time/TimeList.h"

#include <QStringList>

namespace {

// "9:00 · 13:30": hours without a leading zero, as a person reads them.
QString spoken(const QList<TimeList::Time>& times)
{
    QStringList parts;
    for (const TimeList::Time& time : times)
        parts.append(QStringLiteral("%1:%2").arg(time.h).arg(time.m, 2, 10, QLatin1Char('0')));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

TimesHint TimesHint::of(const QString& draft, const QString& storedTimesText)
{
    const std::optional<QList<TimeList::Time>> times = TimeList::parse(draft);
    if (times && !times->isEmpty()) {
        // Compared in normalised form, so a draft spelled differently from the stored text still
        // counts as saved when it means the same times.
        const bool saved = TimeList::format(*times) == storedTimesText;
        return {QStringLiteral("매일 ") + spoken(*times) +
                    (saved ? QStringLiteral("에 알립니다.")
                           : QStringLiteral("에 알립니다. Return으로 저장")),
                Theme::Color::secondary};
    }
    if (times)
        return {QStringLiteral("정기 알림만 끕니다. 개별 예약은 유지됩니다."),
                Theme::Color::orange};
    // Reached only when the draft does not parse. Stored text that does not parse either is
    // treated as no times.
    const QList<TimeList::Time> stored =
        TimeList::parse(storedTimesText).value_or(QList<TimeList::Time>());
    const QString current = stored.isEmpty() ? QStringLiteral("정기 알림이 꺼져 있습니다.")
                                             : QStringLiteral("현재 설정은 ") + spoken(stored) +
                                                   QStringLiteral("입니다.");
    return {QStringLiteral("9:00, 13:30처럼 입력하십시오. ") + current, Theme::Color::red};
}
