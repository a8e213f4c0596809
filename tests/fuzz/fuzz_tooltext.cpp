// A tool's answer as it is cleaned and shortened before it is stored: what strip() leaves is
// valid UTF-16 of printable characters, line feeds and tabs, and cleaning it again changes
// nothing; cut() stays within its limit and cuts between whole characters.
#include "FuzzCheck.h"
#include "core/tools/ShortText.h"
#include "core/tools/TerminalText.h"

#include <QTextBoundaryFinder>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool shown(char32_t c)
{
    if (c == u'\n' || c == u'\t')
        return true;
    if (c == 0x200C || c == 0x200D) // the joiners
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

void checkClean(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate()) {
            check(i + 1 < text.size() && text[i + 1].isLowSurrogate());
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        check(shown(c));
    }
}

void checkCut(const QString& text, qsizetype limit)
{
    const QString cut = ShortText::cut(text, limit);
    if (text.size() <= limit) {
        check(cut == text);
        return;
    }
    check(cut.size() <= limit);
    if (cut.isEmpty())
        return;
    check(cut.endsWith(u'…'));
    const qsizetype end = cut.size() - 1;
    check(text.startsWith(QStringView(cut).left(end)));
    // Never between the halves of a pair, nor inside what the user sees as one character.
    check(!(end > 0 && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(end);
    check(graphemes.isAtBoundary());
}

} // namespace

// The first byte: its top bit reads the rest as raw UTF-16 (so broken pairs occur), otherwise
// as UTF-8; the next two bytes give the cut's limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool utf16 = data[0] & 0x80;
    const qsizetype limit = (data[1] | (data[2] << 8)) % 600;
    const char* bytes = reinterpret_cast<const char*>(data + 3);
    const qsizetype length = static_cast<qsizetype>(size - 3);
    QString text;
    if (utf16) {
        text.resize(length / 2);
        std::memcpy(text.data(), bytes, static_cast<size_t>(text.size()) * 2);
    } else {
        text = QString::fromUtf8(bytes, length);
    }

    const QString clean = TerminalText::strip(text);
    checkClean(clean);
    check(TerminalText::strip(clean) == clean);

    checkCut(text, limit);
    checkCut(clean.trimmed(), limit);
    const QString first = ShortText::firstLine(text);
    check(!first.contains(u'\n') && text.startsWith(first));
    return 0;
}
