#include "TerminalText.h"

namespace TerminalText {
namespace {

constexpr char16_t escape = 0x1B;
constexpr char16_t bell = 0x07;

bool within(QChar c, char16_t low, char16_t high)
{
    return c.unicode() >= low && c.unicode() <= high;
}

} // namespace

QString strip(const QString& text)
{
    if (!text.contains(QChar(escape)))
        return text;
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (text[i] != QChar(escape)) {
            result.append(text[i++]);
            continue;
        }
        ++i;
        if (i >= size)
            break;
        const QChar kind = text[i++];
        if (kind == u'[') {
            // Parameters and intermediates, then one final byte.
            while (i < size && within(text[i], 0x20, 0x3F))
                ++i;
            if (i < size && within(text[i], 0x40, 0x7E))
                ++i;
        } else if (kind == u']' || kind == u'P' || kind == u'X' || kind == u'^' || kind == u'_') {
            // A control string, ended by BEL or by ESC backslash.
            while (i < size && text[i] != QChar(bell) && text[i] != QChar(escape))
                ++i;
            if (i < size && text[i] == QChar(bell))
                ++i;
            else if (i + 1 < size && text[i + 1] == u'\\')
                i += 2;
        } else if (within(kind, 0x20, 0x2F)) {
            while (i < size && within(text[i], 0x20, 0x2F))
                ++i;
            if (i < size && within(text[i], 0x30, 0x7E))
                ++i;
        }
        // Any other byte after ESC is the final byte of a two-byte sequence, already consumed.
    }
    return result;
}

} // namespace TerminalText
