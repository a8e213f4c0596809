#include "core/time/QuickReminder.h"

#include "core/FixedRegex.h"
#include "core/time/LocalTime.h"
#include "core/time/Recurrence.h"
#include "core/time/TimePhrase.h"
#include "core/todos/Settings.h"

#include <QRegularExpression>

namespace {

constexpr int kDayMinutes = 24 * 60;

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

// The first phrases the app understood ("10분 뒤", "내일 오후 3시"): where they match, their
// reading stands unchanged, refusals included.
struct PrefixReading {
    bool matched = false;
    std::optional<QuickReminder> reminder;
};

QuickReminder once(const QDateTime& date, const QString& text)
{
    QuickReminder reminder;
    reminder.date = date;
    reminder.text = text;
    return reminder;
}

PrefixReading readPrefix(const QString& trimmed, const QDateTime& now)
{
    const QRegularExpressionMatch match = prefix().match(trimmed);
    if (!match.hasMatch())
        return {};
    const QString rest = trimmed.sliced(match.capturedEnd(0));
    const QString clock = match.captured(4);
    // "5시 10분 전 출발" is ten to five, not 5:10 with the task "전 출발" ("전화" is a task).
    if (clock.endsWith(u'분') && rest.startsWith(u'전') &&
        (rest.size() == 1 || rest.at(1).isSpace() || rest.sliced(1).startsWith(u'에') ||
         rest.sliced(1).startsWith(u"까지")))
        return {};
    if (rest.isEmpty())
        return {true, std::nullopt};

    if (match.hasCaptured(1)) {
        const int amount = match.captured(1).toInt();
        if (amount == 0)
            return {true, std::nullopt};
        const qint64 unit = match.captured(2) == u"분" ? 60 : 3600;
        return {true, once(now.toUTC().addSecs(amount * unit), rest)};
    }

    if (!match.hasCaptured(4))
        return {true, std::nullopt};
    const auto times = TimeList::parse(clock);
    if (!times || times->size() != 1)
        return {true, std::nullopt};
    if (clock.endsWith(u'시') && minutesOnly().match(rest).hasMatch())
        return {true, std::nullopt};

    const QString dayWord = match.captured(3);
    const int offset = dayWord == u"모레" ? 2 : dayWord == u"내일" ? 1 : 0;
    const QDate today = LocalTime::dayOf(now);
    const TimeList::Time time = times->first();
    const auto date = LocalTime::at(today.addDays(offset), time.h, time.m);
    if (!date)
        return {true, std::nullopt};
    if (*date > now)
        return {true, once(*date, rest)};
    if (!dayWord.isEmpty())
        return {true, std::nullopt}; // "오늘 9시" after nine is refused, not moved
    // Passed today without a day word: the same time tomorrow.
    const auto tomorrow = LocalTime::at(today.addDays(1), time.h, time.m);
    if (!tomorrow)
        return {true, std::nullopt};
    return {true, once(*tomorrow, rest)};
}

int floorDiv(int a, int b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Minutes from the start of `day`, which may run into the next day or back into the one before.
std::optional<QDateTime> place(QDate day, int minutes)
{
    const int carry = floorDiv(minutes, kDayMinutes);
    const int m = minutes - carry * kDayMinutes;
    return LocalTime::at(day.addDays(carry), m / 60, m % 60);
}

std::optional<QDateTime> ahead(std::optional<QDateTime> t, const QDateTime& now)
{
    return t && *t > now ? t : std::nullopt;
}

// The phrase's moment on `day` if it lies after now. Without a time, the first daily time still
// ahead; a native hour takes the next of its two readings when `nextReading`, else its daytime
// one.
std::optional<QDateTime> onDay(QDate day, const TimePhrase& p, const QList<TimeList::Time>& daily,
                               const QDateTime& now, bool nextReading)
{
    if (!p.hasTime) {
        for (const TimeList::Time& t : daily) {
            if (auto at = ahead(LocalTime::at(day, t.h, t.m), now))
                return at;
        }
        return std::nullopt;
    }
    if (p.twoReadings && nextReading) {
        if (auto first = ahead(place(day, p.minutes), now))
            return first;
        return ahead(place(day, p.minutes + 12 * 60), now);
    }
    return ahead(place(day, p.daytimeMinutes()), now);
}

// The time of day of a repeat: the one written, else the first daily time.
std::pair<int, int> repeatTime(const TimePhrase& p, const QList<TimeList::Time>& daily)
{
    const int minutes = p.hasTime ? p.daytimeMinutes() : daily.first().h * 60 + daily.first().m;
    const int m = minutes - floorDiv(minutes, kDayMinutes) * kDayMinutes;
    return {m / 60, m % 60};
}

// A repeat whose time runs past midnight ("매주 월요일 밤 1시") happens on the days after.
std::optional<Recurrence> shiftedRepeat(const TimePhrase& p)
{
    const int minutes = p.hasTime ? p.daytimeMinutes() : 0;
    const int carry = floorDiv(minutes, kDayMinutes);
    Recurrence r = *p.repeat;
    if (carry == 0 || r.freq == Recurrence::Freq::daily)
        return r;
    if (r.freq == Recurrence::Freq::monthly)
        return std::nullopt;
    QList<int> days;
    for (int d : std::as_const(r.weekdays))
        days.append((d - 1 + carry % 7 + 7) % 7 + 1);
    return Recurrence::weekly(days);
}

std::optional<QDateTime> placeAbsolute(const TimePhrase& p, const QList<TimeList::Time>& daily,
                                       const QDateTime& now)
{
    const QDate today = LocalTime::dayOf(now);
    switch (p.day) {
    case TimePhrase::Day::none:
        // Yesterday counts for a time past midnight: "밤 1시" typed at 00:30 is half an hour away.
        for (int offset = -1; offset <= 2; ++offset) {
            if (auto at = onDay(today.addDays(offset), p, daily, now, true))
                return at;
        }
        return std::nullopt;
    case TimePhrase::Day::offset:
        return onDay(today.addDays(p.dayOffset), p, daily, now, p.dayOffset == 0);
    case TimePhrase::Day::weekday: {
        if (p.weekShift >= 0) {
            const QDate monday = today.addDays(1 - today.dayOfWeek());
            return onDay(monday.addDays(7 * p.weekShift + p.weekday - 1), p, daily, now, false);
        }
        const int delta = (p.weekday - today.dayOfWeek() + 7) % 7;
        for (int week = 0; week < 2; ++week) {
            if (auto at = onDay(today.addDays(delta + 7 * week), p, daily, now, false))
                return at;
        }
        return std::nullopt;
    }
    case TimePhrase::Day::date: {
        if (p.year)
            return onDay(QDate(p.year, p.month, p.monthDay), p, daily, now, false);
        // This year, else the next year that has the day (2월 29일 waits for a leap year).
        for (int year = today.year(); year <= today.year() + 8; ++year) {
            const QDate day(year, p.month, p.monthDay);
            if (!day.isValid())
                continue;
            if (auto at = onDay(day, p, daily, now, false))
                return at;
        }
        return std::nullopt;
    }
    case TimePhrase::Day::monthDay: {
        // This month, else the next month that has the day (31일 skips the short months).
        const QDate first(today.year(), today.month(), 1);
        for (int k = 0; k <= 12; ++k) {
            const QDate month = first.addMonths(k);
            const QDate day(month.year(), month.month(), p.monthDay);
            if (!day.isValid())
                continue;
            if (auto at = onDay(day, p, daily, now, false))
                return at;
        }
        return std::nullopt;
    }
    case TimePhrase::Day::repeat:
        return std::nullopt; // placed by readPhrase, with its rule
    }
    return std::nullopt;
}

std::optional<QuickReminder> readPhrase(const QString& trimmed, const QDateTime& now,
                                        const QList<TimeList::Time>& daily)
{
    const std::optional<TimePhrase> p = TimePhrase::read(trimmed);
    if (!p || p->impossible)
        return std::nullopt;
    QuickReminder reminder;
    reminder.text = trimmed.sliced(p->end);
    if (p->relative) {
        if (p->calendarDays == 0) {
            reminder.date = now.toUTC().addSecs(p->realSeconds);
            return reminder;
        }
        const QTime time = LocalTime::timeOf(now);
        const auto day = LocalTime::at(LocalTime::dayOf(now).addDays(p->calendarDays), time.hour(),
                                       time.minute());
        if (!day)
            return std::nullopt;
        reminder.date = day->addSecs(time.second());
        return reminder;
    }
    if (p->day == TimePhrase::Day::repeat) {
        const std::optional<Recurrence> repeat = shiftedRepeat(*p);
        if (!repeat)
            return std::nullopt;
        const auto [h, m] = repeatTime(*p, daily);
        const auto first = repeat->nextAfter(now, h, m);
        if (!first)
            return std::nullopt;
        reminder.date = *first;
        reminder.repeat = repeat->at(h, m).rule();
        reminder.namedWeekday = repeat->freq == Recurrence::Freq::weekly;
        return reminder;
    }
    const auto date = placeAbsolute(*p, daily, now);
    if (!date)
        return std::nullopt;
    reminder.date = *date;
    reminder.namedWeekday = p->day == TimePhrase::Day::weekday;
    return reminder;
}

QList<TimeList::Time> defaultDaily()
{
    return TimeList::parse(QString(Settings::defaultTimesText)).value_or(QList<TimeList::Time>());
}

} // namespace

std::optional<QuickReminder> QuickReminder::parse(const QString& text, const QDateTime& now)
{
    static const QList<TimeList::Time> daily = defaultDaily();
    return parse(text, now, daily);
}

std::optional<QuickReminder> QuickReminder::parse(const QString& text, const QDateTime& now,
                                                  const QList<TimeList::Time>& daily)
{
    if (!now.isValid())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    if (const PrefixReading first = readPrefix(trimmed, now); first.matched)
        return first.reminder;
    static const QList<TimeList::Time> nine{{9, 0}};
    return readPhrase(trimmed, now, daily.isEmpty() ? nine : daily);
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

QString QuickReminder::weekdayLabel(const QDateTime& date, const QDateTime& now)
{
    const QDate day = LocalTime::dayOf(date);
    const qint64 days = LocalTime::dayOf(now).daysTo(day);
    if (days < 2 || days > 6)
        return label(date, now);
    const QTime time = LocalTime::timeOf(date);
    return weekdayName(day.dayOfWeek()) +
           QString::asprintf(" %02d:%02d", time.hour(), time.minute());
}

QString QuickReminder::preview(const QDateTime& now) const
{
    return namedWeekday ? weekdayLabel(date, now) : label(date, now);
}

QString QuickReminder::reminderLabel(const QDateTime& remindAt,
                                     const std::optional<QString>& repeat, const QDateTime& now)
{
    const std::optional<Recurrence> recurrence =
        repeat ? Recurrence::fromRule(*repeat) : std::nullopt;
    if (!recurrence)
        return label(remindAt, now);
    return repeatText(*recurrence, remindAt) + QStringLiteral(" · 다음: ") +
           weekdayLabel(remindAt, now);
}
