#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// The file's dates: RFC 3339 internet date-times. Written in UTC with whole seconds and "Z";
// read also with fractional seconds or a numeric offset. Only years 0000-9999 in UTC are
// representable, so a date outside them neither reads nor writes.
namespace IsoDate {

constexpr int writtenLength = 20; // "2025-03-01T00:30:00Z"

std::optional<QDateTime> parse(std::string_view text);
std::optional<QDateTime> parse(QStringView text);

// Writes exactly writtenLength characters at out; false (nothing written) when unrepresentable.
bool write(char* out, const QDateTime& date);

// The same for many dates: the calendar date of the last day written is kept, since the dates
// of one list fall on few days.
class Writer {
public:
    bool write(char* out, const QDateTime& date);

private:
    std::int64_t m_day = std::numeric_limits<std::int64_t>::min();
    std::array<char, 10> m_date{};
};
std::optional<QString> format(const QDateTime& date);

} // namespace IsoDate
