#include "core/tools/TerminalText.h"

namespace TerminalText {
namespace {

constexpr char16_t escape = 0x1B;
constexpr char16_t bell = 0x07;
// The 8-bit introducers and terminator of the same sequences.
constexpr char16_t csi = 0x9B;
constexpr char16_t stringTerminator = 0x9C;

bool within(QChar c, char16_t low, char16_t high)
{
    return c.unicode() >= low && c.unicode() <= high;
}

// DCS, SOS, OSC, PM and APC: strings that run to their terminator.
bool opensString(QChar c)
{
    return c == QChar(0x90) || c == QChar(0x98) || c == QChar(0x9D) || c == QChar(0x9E) ||
           c == QChar(0x9F);
}

// After a CSI introducer: parameters and intermediates, then one final byte.
qsizetype skipCsi(const QString& text, qsizetype i)
{
    while (i < text.size() && within(text[i], 0x20, 0x3F))
        ++i;
    if (i < text.size() && within(text[i], 0x40, 0x7E))
        ++i;
    return i;
}

// After a string introducer: up to and past BEL, ESC backslash or ST.
qsizetype skipString(const QString& text, qsizetype i)
{
    while (i < text.size() && text[i] != QChar(bell) && text[i] != QChar(escape) &&
           text[i] != QChar(stringTerminator))
        ++i;
    if (i < text.size() && (text[i] == QChar(bell) || text[i] == QChar(stringTerminator)))
        ++i;
    else if (i + 1 < text.size() && text[i + 1] == u'\\')
        i += 2;
    return i;
}

qsizetype skipEscape(const QString& text, qsizetype i)
{
    if (i >= text.size())
        return i;
    const QChar kind = text[i++];
    if (kind == u'[')
        return skipCsi(text, i);
    if (kind == u']' || kind == u'P' || kind == u'X' || kind == u'^' || kind == u'_')
        return skipString(text, i);
    if (within(kind, 0x20, 0x2F)) {
        while (i < text.size() && within(text[i], 0x20, 0x2F))
            ++i;
        if (i < text.size() && within(text[i], 0x30, 0x7E))
            ++i;
    }
    // Any other character after ESC is the final byte of a two-byte sequence, already consumed.
    return i;
}

bool printable(char32_t c)
{
    if (c == u'\n' || c == u'\t')
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    case QChar::Other_Format:
        // The joiners shape some scripts and emoji sequences; they cannot move or hide text.
        return c == 0x200C || c == 0x200D;
    default:
        return true;
    }
}

} // namespace

QString strip(const QString& text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == QChar(escape)) {
            i = skipEscape(text, i + 1);
            continue;
        }
        if (c == QChar(csi)) {
            i = skipCsi(text, i + 1);
            continue;
        }
        if (opensString(c)) {
            i = skipString(text, i + 1);
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            if (printable(QChar::surrogateToUcs4(c, text[i + 1])))
                result.append(text.mid(i, 2));
            i += 2;
            continue;
        }
        if (printable(c.unicode()))
            result.append(c);
        ++i;
    }
    return result;
}

} // namespace TerminalText
