#include "core/tools/ShortText.h"

#include <QTextBoundaryFinder>

namespace ShortText {

QString cut(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    const QString ellipsis = QStringLiteral("…");
    if (limit < ellipsis.size())
        return {};
    // Never inside a surrogate pair or between a letter and its combining marks or joiners.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(limit - ellipsis.size());
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    qsizetype end = qMax<qsizetype>(graphemes.position(), 0);
    // Qt's finder calls the middle of a pair a boundary when the pair stands among Indic or Thai
    // letters; half a pair would be broken text wherever the cut goes.
    if (end > 0 && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
        --end;
    return text.left(end) + ellipsis;
}

QString firstLine(const QString& text)
{
    return text.left(text.indexOf(u'\n'));
}

} // namespace ShortText
