/*
 * Packs many to-do resources into one calendar text and takes such a text apart again. Both
 * directions go through calendars, which finds each complete VCALENDAR and collects its time zone
 * and to-do blocks as bytes; join and split differ only in how they spread those blocks between
 * the shared header and footer. Other components and a calendar's own properties are not carried
 * over.
 */
#include "core/sync/VCalendar.h"

#include "core/sync/ContentLines.h"

#include <QSet>

namespace {

using ContentLines::Line;
using ContentLines::Span;

const QByteArray header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ruk//Ramong//KO\r\n";
const QByteArray footer = "END:VCALENDAR\r\n";

struct Parts {
    QList<QByteArray> timezones;
    QList<QByteArray> todos;
};

// Returns the whole TZID line, not just its value, since it only serves as a key for equality;
// empty when there is none.
QByteArray tzid(const QList<Line>& lines, Span span)
{
    for (qsizetype i = span.begin + 1; i < span.end; ++i) {
        if (lines[i].name == "TZID")
            return lines[i].bytes.trimmed();
    }
    return {};
}

// The VTIMEZONE and VTODO components of every VCALENDAR in the text.
QList<Parts> calendars(const QByteArray& text)
{
    QList<Parts> found;
    const QList<Line> lines = ContentLines::split(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].name != "BEGIN" || lines[i].value != "VCALENDAR")
            continue;
        // An end of -1 means not found yet. The count starts on the calendar's own BEGIN: that
        // makes 1, a VTODO inside makes 2, its END 1 again, and the calendar's END 0, which stops
        // the search.
        Span calendar{i, -1};
        int depth = 0;
        for (qsizetype j = i; j < lines.size() && calendar.end < 0; ++j) {
            if (lines[j].name == "BEGIN")
                ++depth;
            else if (lines[j].name == "END" && --depth == 0)
                calendar.end = j;
        }
        // A calendar that never closes ends the search; those found before it are kept.
        if (calendar.end < 0)
            break;
        Parts parts;
        for (const Span child : ContentLines::children(lines, calendar)) {
            const QByteArray bytes =
                ContentLines::join(lines.mid(child.begin, child.end - child.begin + 1));
            if (lines[child.begin].value == "VTIMEZONE")
                parts.timezones.append(bytes);
            else if (lines[child.begin].value == "VTODO")
                parts.todos.append(bytes);
        }
        found.append(parts);
        i = calendar.end;
    }
    return found;
}

} // namespace

namespace VCalendar {

QByteArray join(const QList<QByteArray>& resources)
{
    QByteArray zones;
    QByteArray todos;
    QSet<QByteArray> seen;
    for (const QByteArray& resource : resources) {
        for (const Parts& parts : calendars(resource)) {
            for (const QByteArray& zone : parts.timezones) {
                const QList<Line> lines = ContentLines::split(zone);
                const QByteArray id = tzid(lines, {0, lines.size() - 1});
                // The first definition of a zone wins, and later ones with the same TZID line are
                // dropped.
                if (!seen.contains(id)) {
                    seen.insert(id);
                    zones += zone;
                }
            }
            for (const QByteArray& todo : parts.todos)
                todos += todo;
        }
    }
    return header + zones + todos + footer;
}

QList<QByteArray> split(const QByteArray& text)
{
    QList<QByteArray> resources;
    for (const Parts& parts : calendars(text)) {
        const QByteArray zones = parts.timezones.join();
        // A calendar with two zones and three to-dos gives three resources, each with both zones,
        // whether the to-do uses them or not.
        for (const QByteArray& todo : parts.todos)
            resources.append(header + zones + todo + footer);
    }
    return resources;
}

} // namespace VCalendar
