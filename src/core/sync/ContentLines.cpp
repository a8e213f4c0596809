/*
 * Cuts iCalendar text into logical lines and locates components among them by their BEGIN and END.
 * split() keeps every byte, so join() gives back the exact input, while firstTodo() and children()
 * return index ranges into that list with both ends included.
 */
#include "core/sync/ContentLines.h"

namespace ContentLines {

namespace {

Line makeLine(QByteArray bytes)
{
    Line line;
    qsizetype cut = 0;
    while (cut < bytes.size() && bytes[cut] != ';' && bytes[cut] != ':')
        ++cut;
    line.name = bytes.left(cut).trimmed().toUpper();
    if (line.name == "BEGIN" || line.name == "END") {
        QByteArray value = bytes.mid(cut + 1);
        // The CRLF forms go first; otherwise removing "\n " would leave a stray "\r" inside the
        // value. "BEGIN:VTO\r\n DO" gives "VTODO".
        value.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
        line.value = value.trimmed().toUpper();
    }
    line.bytes = std::move(bytes);
    return line;
}

} // namespace

QList<Line> split(const QByteArray& text)
{
    QList<Line> lines;
    QByteArray current;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        const QByteArray physical = text.mid(at, end - at);
        at = end;
        // A blank at the start of the very first line has nothing to continue, so that line stands
        // on its own.
        const bool continues =
            !current.isEmpty() && (physical.startsWith(' ') || physical.startsWith('\t'));
        if (!continues && !current.isEmpty())
            lines.append(makeLine(std::exchange(current, {})));
        current += physical;
    }
    if (!current.isEmpty())
        lines.append(makeLine(current));
    return lines;
}

QByteArray join(const QList<Line>& lines)
{
    QByteArray text;
    for (const Line& line : lines)
        text += line.bytes;
    return text;
}

Span firstTodo(const QList<Line>& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].name != "BEGIN" || lines[i].value != "VTODO")
            continue;
        // Over a VTODO with one VALARM the depth runs 1, 2, 1, 0, so the alarm's END does not
        // close the to-do. A VTODO that never closes gives -1, -1, and later ones are not tried.
        int depth = 0;
        for (qsizetype j = i; j < lines.size(); ++j) {
            if (lines[j].name == "BEGIN")
                ++depth;
            else if (lines[j].name == "END" && --depth == 0)
                return {i, j};
        }
        return {};
    }
    return {};
}

QList<Span> children(const QList<Line>& lines, Span todo)
{
    QList<Span> spans;
    int depth = 0;
    Span open;
    for (qsizetype i = todo.begin + 1; i < todo.end; ++i) {
        // Each BEGIN raises the depth, but only an outermost one sets the start. An END at depth 0
        // is ignored, and for the span -1, -1 the loop does not run at all.
        if (lines[i].name == "BEGIN" && depth++ == 0)
            open.begin = i;
        else if (lines[i].name == "END" && depth > 0 && --depth == 0) {
            open.end = i;
            spans.append(open);
        }
    }
    return spans;
}

} // namespace ContentLines
