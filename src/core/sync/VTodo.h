#pragma once

#include "core/sync/SyncItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>

// One to-do as an iCalendar VTODO resource, read and written with libical. On a resource that
// exists, only the lines of the properties that changed are replaced; every other line, of
// whatever app wrote it, stays byte for byte.
namespace VTodo {

struct Read {
    SyncItem item;
    // LAST-MODIFIED, else DTSTAMP: when the other side changed it, for "the later change wins".
    std::optional<QDateTime> modified;
};

// Nothing when the text holds no VTODO with a UID. The reminder is the DUE time, else our own
// alarm, else a start time or another app's alarm that names one moment; a date without a
// time names none. Dates outside the years 1-9999 count as absent: the to-do file cannot keep
// them.
std::optional<Read> read(const QByteArray& resource);

// The resource for `item`: `existing` with the changed properties replaced (and DTSTAMP,
// LAST-MODIFIED set to `now`), or a new calendar object when `existing` holds no VTODO.
// `existing` itself when nothing changed.
QByteArray write(const SyncItem& item, const QByteArray& existing, const QDateTime& now);

// A text as it reads back from a resource: without the control characters and the blanks at
// its end that libical does not keep.
QString normalText(const QString& value);

// Whether `rule` is an RRULE value libical reads (the empty rule, none, counts as one).
bool isRule(const QString& rule);
// The rule in libical's own order of parts, so that two spellings of one rule compare
// equal; `rule` itself when libical cannot read it.
QString normalRule(const QString& rule);

} // namespace VTodo
