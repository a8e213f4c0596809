#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

#include <functional>

// The lines of an iCalendar text exactly as they are on the wire, folded continuations and
// line ends included. libical reads and writes the values; this only keeps the lines of other
// apps in place, because libical's own writer reorders, splits and drops parts of properties
// it does not know.
namespace ContentLines {

struct Line {
    QByteArray bytes; // the whole logical line, folds and line end included
    QByteArray name;  // upper case, before the first ';' or ':'
    QByteArray value; // after BEGIN: / END:, upper case and trimmed; empty otherwise
};

QList<Line> split(const QByteArray& text);
QByteArray join(const QList<Line>& lines);

// Where the first VTODO starts (its BEGIN line) and ends (its END line), or -1 when none.
struct Span {
    qsizetype begin = -1;
    qsizetype end = -1;
};
Span firstTodo(const QList<Line>& lines);

// The spans of the VTODO's direct subcomponents (VALARM and the like).
QList<Span> children(const QList<Line>& lines, Span todo);

} // namespace ContentLines
