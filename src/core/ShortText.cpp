#include "ShortText.h"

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
    const qsizetype end = qMax<qsizetype>(graphemes.position(), 0);
    return text.left(end) + ellipsis;
}

QString firstLine(const QString& text)
{
    return text.left(text.indexOf(u'\n'));
}

} // namespace ShortText
