/*
 * Turns date text into UTC QDateTime values and back, doing its own calendar arithmetic on day
 * counts from 1970-01-01. Reading checks the fixed 19-character head, then an optional fraction
 * and the zone, and joins them into seconds since the epoch; UTF-16 text is first narrowed to
 * ASCII and takes the same path. Writing splits the seconds into day and time of day, and a Writer
 * reuses the date text while the day stays the same. Both directions share one range check.
 */
#include "core/todos/IsoDate.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace IsoDate {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Proleptic Gregorian calendar, days relative to 1970-01-01 (H. Hinnant's civil algorithms).
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // Years are counted from March, which puts the leap day last: 2024-02-29 falls in year 2023
    // here.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years. January of year 0 needs
    // this: y is -1 by now and belongs to era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day within the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing. On the last day of an era, 146096,
    // they give 145999 / 365 = 399; a plain division would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they get the next civil year.
    return {yoe + era * 400 + (month <= 2), month, day};
}

const std::int64_t firstSecond = daysFromCivil(0, 1, 1) * secondsPerDay;
const std::int64_t endSecond = daysFromCivil(10000, 1, 1) * secondsPerDay;

bool isLeap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(std::int64_t y, int m)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs m in 1 to 12, or the index leaves the table.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` decimal digits at text[pos].
bool digits(std::string_view text, std::size_t pos, std::size_t count, int& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Two decimal digits, 00 to 99, from one table: the file writes several dates per to-do.
void put2(char* out, int value)
{
    static constexpr auto pairs = [] {
        std::array<char, 200> table{};
        for (int i = 0; i < 100; ++i) {
            table[std::size_t(2 * i)] = char('0' + i / 10);
            table[std::size_t(2 * i + 1)] = char('0' + i % 10);
        }
        return table;
    }();
    std::memcpy(out, &pairs[std::size_t(2 * value)], 2);
}

} // namespace

std::optional<QDateTime> parse(std::string_view t)
{
    int year, month, day, hour, minute, second;
    // The length test comes before the fixed indexes: 20 characters, the shortest form with "Z",
    // make t[4] through t[19] readable.
    if (!digits(t, 0, 4, year) || t.size() < 20 || t[4] != '-' || !digits(t, 5, 2, month) ||
        t[7] != '-' || !digits(t, 8, 2, day) || t[10] != 'T' || !digits(t, 11, 2, hour) ||
        t[13] != ':' || !digits(t, 14, 2, minute) || t[16] != ':' || !digits(t, 17, 2, second))
        return std::nullopt;
    // The month is checked before daysInMonth uses it as an index. A leap second, :60, is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;

    std::size_t pos = 19;
    int millis = 0;
    if (t[pos] == '.') {
        const std::size_t first = ++pos;
        for (; pos < t.size() && t[pos] >= '0' && t[pos] <= '9'; ++pos) {
            // Digits past the third are read but dropped, so ".123456" gives 123; the loop below
            // pads ".5" to 500.
            if (pos - first < 3)
                millis = millis * 10 + (t[pos] - '0');
        }
        if (pos == first)
            return std::nullopt;
        for (std::size_t n = pos - first; n < 3; ++n)
            millis *= 10;
    }

    int offset = 0;
    if (pos < t.size() && t[pos] == 'Z') {
        ++pos;
    } else if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
        int oh, om;
        if (!digits(t, pos + 1, 2, oh) || pos + 3 >= t.size() || t[pos + 3] != ':' ||
            !digits(t, pos + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // Subtracted below to reach UTC: 09:00:00+09:00 becomes 00:00:00Z.
        offset = (t[pos] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != t.size())
        return std::nullopt;

    const std::int64_t seconds = daysFromCivil(year, month, day) * secondsPerDay + hour * 3600 +
                                 minute * 60 + second - offset;
    // Checked after the offset, which can move a date out of range: 0000-01-01T00:00:00+01:00 is
    // refused.
    if (seconds < firstSecond || seconds >= endSecond)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + millis, Qt::UTC);
}

std::optional<QDateTime> parse(QStringView text)
{
    // Long enough for any accepted form with a generous fraction; longer text is not a date.
    std::array<char, 64> ascii;
    if (text.size() > qsizetype(ascii.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Must precede the narrowing, which would turn U+0130 into '0'.
        if (c >= 0x80)
            return std::nullopt;
        ascii[std::size_t(i)] = char(c);
    }
    return parse(std::string_view(ascii.data(), std::size_t(text.size())));
}

bool Writer::write(char* out, const QDateTime& date)
{
    if (!date.isValid())
        return false;
    const std::int64_t ms = date.toMSecsSinceEpoch();
    // Dropping the fraction rounds toward the past, also before 1970.
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    if (seconds < firstSecond || seconds >= endSecond)
        return false;
    // Rounds down, so second -1 is day -1 and secondOfDay 86399, or 23:59:59.
    const std::int64_t days =
        seconds >= 0 ? seconds / secondsPerDay : -((-seconds + secondsPerDay - 1) / secondsPerDay);
    const int secondOfDay = int(seconds - days * secondsPerDay);
    // The initial m_day lies far outside the range checked above, so the first date always fills
    // m_date.
    if (days != m_day) {
        const Civil civil = civilFromDays(days);
        const int year = int(civil.year);
        char* text = m_date.data();
        put2(text, year / 100);
        put2(text + 2, year % 100);
        text[4] = '-';
        put2(text + 5, civil.month);
        text[7] = '-';
        put2(text + 8, civil.day);
        m_day = days;
    }
    std::memcpy(out, m_date.data(), m_date.size());
    out[10] = 'T';
    put2(out + 11, secondOfDay / 3600);
    out[13] = ':';
    put2(out + 14, secondOfDay / 60 % 60);
    out[16] = ':';
    put2(out + 17, secondOfDay % 60);
    out[19] = 'Z';
    return true;
}

bool write(char* out, const QDateTime& date)
{
    return Writer().write(out, date);
}

std::optional<QString> format(const QDateTime& date)
{
    std::array<char, writtenLength> text;
    if (!write(text.data(), date))
        return std::nullopt;
    // The buffer has no terminating zero, hence the explicit length.
    return QString::fromLatin1(text.data(), writtenLength);
}

} // namespace IsoDate
