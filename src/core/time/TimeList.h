#pragma once

#include <QList>
#include <QString>

#include <compare>
#include <optional>

// The daily reminder times as one line of free text ("9:00,13:00,18:00", "오후 6시").
namespace TimeList {

struct Time {
    int h = 0;
    int m = 0;
    auto operator<=>(const Time&) const = default;
};

std::optional<QList<Time>> parse(const QString& text);
// The same reading without first shortening runs of blanks: time quadratic in a run's length,
// kept to check that the shortening never changes a result.
std::optional<QList<Time>> parseVerbatim(const QString& text);
QString format(const QList<Time>& times);
QString repair(const QString& text);

} // namespace TimeList
