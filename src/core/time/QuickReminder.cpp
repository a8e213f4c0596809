#include "core/time/QuickReminder.h"

#include "core/FixedRegex.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeList.h"

#include <QRegularExpression>

namespace {

// \s must take every Unicode blank, as the phrase is typed with any input method.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression& prefix()
{
    static const QRegularExpression re = fixedRegex(
        QStringLiteral(
            R"(^(?:([0-9]{1,4})\s*(분|시간)\s*(?:뒤|후)|(?:(오늘|내일|모레)\s*)?((?:오전|오후)?\s*[0-9]{1,2}(?:[:：][0-9]{2}|시(?:\s*(?:[0-9]{1,2}분|반))?)))(?:에)?\s+)"),
        kUnicode);
    return re;
}

// What is left after "3시" when the user wrote only the rest of the time, not a task.
const QRegularExpression& minutesOnly()
{
    static const QRegularExpression re =
        fixedRegex(QStringLiteral(R"(^(?:[0-9]{1,2}분|반)(?:에)?$)"), kUnicode);
    return re;
}

} // namespace

std::optional<QuickReminder> QuickReminder::parse(const QString& text, const QDateTime& now)
{
    if (!now.isValid())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = prefix().match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const QString rest = trimmed.sliced(match.capturedEnd(0));
    if (rest.isEmpty())
        return std::nullopt;

    if (match.hasCaptured(1)) {
        const int amount = match.captured(1).toInt();
        if (amount == 0)
            return std::nullopt;
        const qint64 unit = match.captured(2) == u"분" ? 60 : 3600;
        return QuickReminder{now.toUTC().addSecs(amount * unit), rest};
    }

    if (!match.hasCaptured(4))
        return std::nullopt;
    const QString clock = match.captured(4);
    const auto times = TimeList::parse(clock);
    if (!times || times->size() != 1)
        return std::nullopt;
    if (clock.endsWith(u'시') && minutesOnly().match(rest).hasMatch())
        return std::nullopt;

    const QString dayWord = match.captured(3);
    const int offset = dayWord == u"모레" ? 2 : dayWord == u"내일" ? 1 : 0;
    const QDate today = LocalTime::dayOf(now);
    const TimeList::Time time = times->first();
    const auto date = LocalTime::at(today.addDays(offset), time.h, time.m);
    if (!date)
        return std::nullopt;
    if (*date > now)
        return QuickReminder{*date, rest};
    if (!dayWord.isEmpty())
        return std::nullopt; // "오늘 9시" after nine is refused, not moved
    // Passed today without a day word: the same time tomorrow.
    const auto tomorrow = LocalTime::at(today.addDays(1), time.h, time.m);
    if (!tomorrow)
        return std::nullopt;
    return QuickReminder{*tomorrow, rest};
}

QString QuickReminder::label(const QDateTime& date, const QDateTime& now)
{
    const QDate day = LocalTime::dayOf(date);
    const QDate today = LocalTime::dayOf(now);
    QString dayPart;
    if (day == today)
        dayPart = QStringLiteral("오늘");
    else if (day == today.addDays(1))
        dayPart = QStringLiteral("내일");
    else if (day.year() == today.year())
        dayPart = QStringLiteral("%1월 %2일").arg(day.month()).arg(day.day());
    else
        dayPart = QStringLiteral("%1년 %2월 %3일").arg(day.year()).arg(day.month()).arg(day.day());
    const QTime time = LocalTime::timeOf(date);
    return dayPart + QString::asprintf(" %02d:%02d", time.hour(), time.minute());
}
