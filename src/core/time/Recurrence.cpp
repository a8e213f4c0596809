/*
 * Reads and writes repeats as RRULE text, names them in Korean and finds their next occurrence.
 * Text comes in through fromRule(), which builds its result with the daily(), weekly() and
 * monthly() factories, and rule() turns it back into the same narrow form. nextAfter() walks
 * forward over local days and asks occursOn() about each one it visits. Weekdays run from 1 for
 * Monday to 7 for Sunday and index the two name tables minus one, so a weekday list must stay in
 * that range. An hour of -1 means the rule has no time of its own.
 */
#include "core/time/Recurrence.h"

#include "core/time/LocalTime.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<QStringView, 7> kByDay{u"MO", u"TU", u"WE", u"TH", u"FR", u"SA", u"SU"};
constexpr std::array<QStringView, 7> kShort{u"월", u"화", u"수", u"목", u"금", u"토", u"일"};

// Weekly over all seven days is daily; monthly on day 29-31 needs at most two months to find
// a month that has it. A year covers both with room.
constexpr int kSearchDays = 400;

// Gives ascending weekday numbers without repeats: "FR,MO,MO" becomes {1, 5}. One unknown part,
// such as "1MO" or an empty piece, refuses the whole value.
std::optional<QList<int>> byDay(QStringView value)
{
    QList<int> days;
    for (QStringView part : value.split(u',')) {
        const auto it = std::find(kByDay.begin(), kByDay.end(), part);
        if (it == kByDay.end())
            return std::nullopt;
        days.append(int(it - kByDay.begin()) + 1);
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

} // namespace

QString weekdayName(int dayOfWeek)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QString();
    return kShort[dayOfWeek - 1].toString() + QStringLiteral("요일");
}

QString repeatText(const Recurrence& repeat, const QDateTime& at)
{
    const QTime time = LocalTime::timeOf(at);
    // Hour and minute come from the same source; the hour alone decides, since fromRule() refuses
    // a rule that has just one of them.
    const int h = repeat.hour >= 0 ? repeat.hour : time.hour();
    const int m = repeat.hour >= 0 ? repeat.minute : time.minute();
    return repeat.label() + QString::asprintf(" %02d:%02d", h, m);
}

Recurrence Recurrence::daily()
{
    return Recurrence{};
}

// Sorting and dropping repeats here lets label() and operator== compare lists directly: {5, 1, 1}
// and {1, 5} make equal repeats.
Recurrence Recurrence::weekly(QList<int> weekdays)
{
    std::sort(weekdays.begin(), weekdays.end());
    weekdays.erase(std::unique(weekdays.begin(), weekdays.end()), weekdays.end());
    return Recurrence{Freq::weekly, std::move(weekdays), 0};
}

Recurrence Recurrence::monthly(int day)
{
    return Recurrence{Freq::monthly, {}, day};
}

// Returns a changed copy and checks nothing; an impossible time shows up later, when nextAfter()
// finds no occurrence.
Recurrence Recurrence::at(int h, int m) const
{
    Recurrence r = *this;
    r.hour = h;
    r.minute = m;
    return r;
}

// Takes the parts in whatever order they come, ignoring case. The guards (!freq, hour < 0 and so
// on) let a key match just once, so a repeated key falls through to the last branch and refuses
// the rule, as an unknown key does.
std::optional<Recurrence> Recurrence::fromRule(QStringView rule)
{
    std::optional<Freq> freq;
    std::optional<QList<int>> days;
    int monthDay = 0;
    int hour = -1;
    int minute = -1;
    const auto number = [](const QString& value, int max, int& out) {
        bool ok = false;
        out = value.toInt(&ok);
        return ok && out >= 0 && out <= max;
    };
    for (QStringView part : rule.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            return std::nullopt;
        const QString key = part.first(eq).toString().toUpper();
        const QString value = part.sliced(eq + 1).toString().toUpper();
        if (key == u"FREQ" && !freq) {
            if (value == u"DAILY")
                freq = Freq::daily;
            else if (value == u"WEEKLY")
                freq = Freq::weekly;
            else if (value == u"MONTHLY")
                freq = Freq::monthly;
            else
                return std::nullopt;
        } else if (key == u"BYDAY" && !days) {
            days = byDay(value);
            if (!days || days->isEmpty())
                return std::nullopt;
        } else if (key == u"BYMONTHDAY" && monthDay == 0) {
            if (!number(value, 31, monthDay) || monthDay == 0)
                return std::nullopt;
        } else if (key == u"BYHOUR" && hour < 0) {
            if (!number(value, 23, hour))
                return std::nullopt;
        } else if (key == u"BYMINUTE" && minute < 0) {
            if (!number(value, 59, minute))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if ((hour < 0) != (minute < 0))
        return std::nullopt;
    std::optional<Recurrence> r;
    // The parts must fit the frequency exactly: "FREQ=DAILY;BYDAY=MO" or a rule without FREQ
    // matches no branch and leaves the result empty.
    if (freq == Freq::daily && !days && monthDay == 0)
        r = daily();
    else if (freq == Freq::weekly && days && monthDay == 0)
        r = weekly(*days);
    else if (freq == Freq::monthly && !days && monthDay != 0)
        r = monthly(monthDay);
    if (r) {
        r->hour = hour;
        r->minute = minute;
    }
    return r;
}

QString Recurrence::rule() const
{
    QString text;
    switch (freq) {
    case Freq::daily:
        text = QStringLiteral("FREQ=DAILY");
        break;
    case Freq::weekly: {
        QStringList days;
        for (int d : weekdays)
            days.append(kByDay[d - 1].toString());
        text = QStringLiteral("FREQ=WEEKLY;BYDAY=") + days.join(u',');
        break;
    }
    case Freq::monthly:
        text = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=%1").arg(monthDay);
        break;
    }
    // Both time parts are written or neither, the pairing that fromRule() demands.
    if (hour >= 0)
        text += QStringLiteral(";BYHOUR=%1;BYMINUTE=%2").arg(hour).arg(minute);
    return text;
}

bool Recurrence::occursOn(QDate day) const
{
    switch (freq) {
    case Freq::daily:
        return true;
    case Freq::weekly:
        return weekdays.contains(day.dayOfWeek());
    case Freq::monthly:
        return day.day() == monthDay;
    }
    return false;
}

std::optional<QDateTime> Recurrence::nextAfter(const QDateTime& after, int h, int m) const
{
    // The search starts on the local day of `after` itself: at 08:00 a daily 09:00 still falls
    // today, while at 09:00 exactly the strict comparison moves it to tomorrow.
    const QDate first = LocalTime::dayOf(after);
    for (int i = 0; i < kSearchDays; ++i) {
        const QDate day = first.addDays(i);
        if (!occursOn(day))
            continue;
        if (const auto at = LocalTime::at(day, h, m); at && *at > after)
            return at;
        // An impossible time would fail on every matching day, so the search ends at the first
        // one. With a possible time it goes on to the next matching day.
        if (h < 0 || h > 23 || m < 0 || m > 59)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDateTime> Recurrence::nextAfter(const QDateTime& after,
                                               const QDateTime& reminder) const
{
    if (hour >= 0)
        return nextAfter(after, hour, minute);
    const QTime time = LocalTime::timeOf(reminder);
    return nextAfter(after, time.hour(), time.minute());
}

QString Recurrence::label() const
{
    switch (freq) {
    case Freq::daily:
        return QStringLiteral("매일");
    case Freq::weekly: {
        // Comparing with a literal list works because weekly() keeps the days ascending. Other
        // lists are spelled out, so {1, 3, 5} becomes "매주 월·수·금".
        if (weekdays == QList<int>{1, 2, 3, 4, 5})
            return QStringLiteral("평일");
        if (weekdays == QList<int>{6, 7})
            return QStringLiteral("주말");
        if (weekdays.size() == 1)
            return QStringLiteral("매주 ") + weekdayName(weekdays.first());
        QStringList days;
        for (int d : weekdays)
            days.append(kShort[d - 1].toString());
        return QStringLiteral("매주 ") + days.join(u'·');
    }
    case Freq::monthly:
        return QStringLiteral("매월 %1일").arg(monthDay);
    }
    return QString();
}
