#include "core/time/TimeList.h"

#include "core/FixedRegex.h"
#include "core/todos/Settings.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression& token()
{
    static const QRegularExpression re = fixedRegex(
        QStringLiteral(
            R"((오전|오후|am|pm)?\s*(?<!\d)(\d{1,2})(?!\d)(?:\s*[:;.：]\s*(\d{1,2})(?!\d)|\s*시(?:\s*(\d{1,2})\s*분|\s*(반))?)?(?:\s*(am|pm))?)"),
        kUnicode | QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Every blank in the token is "\s*", so a run of blanks reads as one blank; shortening runs first
// finds the same times, while scanning a long run would cost time quadratic in its length. A run
// keeps a character that \s takes but the leftover check refuses (U+180E), so it still rejects.
QString collapsedBlanks(const QString& text)
{
    static const QRegularExpression run = fixedRegex(QStringLiteral(R"(\s{2,})"), kUnicode);
    QString out;
    qsizetype cursor = 0;
    for (auto it = run.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QStringView blanks = match.capturedView();
        const auto refused =
            std::find_if_not(blanks.begin(), blanks.end(), [](QChar c) { return c.isSpace(); });
        out += QStringView(text).sliced(cursor, match.capturedStart() - cursor);
        out += refused == blanks.end() ? QChar(u' ') : *refused;
        cursor = match.capturedEnd();
    }
    if (cursor == 0)
        return text;
    out += QStringView(text).sliced(cursor);
    return out;
}

// Between the times only blanks and list punctuation may stand; a word or a stray digit rejects.
bool isSeparatorOnly(QStringView rest)
{
    static const QString separators = QStringLiteral(",，、/·");
    return std::all_of(rest.begin(), rest.end(),
                       [](QChar c) { return c.isSpace() || separators.contains(c); });
}

std::optional<TimeList::Time> timeOf(const QRegularExpressionMatch& match)
{
    bool ok = false;
    int h = match.captured(2).toInt(&ok); // ASCII only: other digits reject the text
    if (!ok)
        return std::nullopt;
    int m = 0;
    if (match.hasCaptured(5)) {
        m = 30;
    } else if (match.hasCaptured(3) || match.hasCaptured(4)) {
        // A minute written in other digits would silently become :00; reject it like an hour.
        m = match.captured(match.hasCaptured(3) ? 3 : 4).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (match.hasCaptured(1) && match.hasCaptured(6))
        return std::nullopt;
    if (match.hasCaptured(1) || match.hasCaptured(6)) {
        const QString meridiem = match.captured(match.hasCaptured(1) ? 1 : 6).toLower();
        if (h < 1 || h > 12)
            return std::nullopt;
        const bool morning = meridiem == u"오전" || meridiem == u"am";
        if (morning && h == 12)
            h = 0;
        else if (!morning && h < 12)
            h += 12;
    }
    if (h > 23 || m > 59)
        return std::nullopt;
    return TimeList::Time{h, m};
}

QList<TimeList::Time> sortedUnique(QList<TimeList::Time> times)
{
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// The stored form ("9:00,13:00,18:00": ASCII "H:MM" joined by bare commas) read by hand: every
// start and every reminder check reads it, and the patterns would be compiled for nothing.
// Anything else, or an impossible time, is left to the patterns, which read it the same way.
std::optional<QList<TimeList::Time>> plainTimes(QStringView text)
{
    const auto number = [](QStringView digits) {
        // The length first: a longer run would overflow the int before it is refused.
        if (digits.isEmpty() || digits.size() > 2)
            return -1;
        int value = 0;
        for (const QChar c : digits) {
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c.unicode() - u'0');
        }
        return value;
    };
    QList<TimeList::Time> times;
    for (const QStringView piece : text.split(u',')) {
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0)
            return std::nullopt;
        const int h = number(piece.first(colon));
        const int m = number(piece.sliced(colon + 1));
        if (h < 0 || h > 23 || m < 0 || m > 59)
            return std::nullopt;
        times.append({h, m});
    }
    return sortedUnique(std::move(times));
}

} // namespace

namespace TimeList {

std::optional<QList<Time>> parse(const QString& text)
{
    if (auto times = plainTimes(text))
        return times;
    return parseVerbatim(collapsedBlanks(text));
}

std::optional<QList<Time>> parseVerbatim(const QString& text)
{
    QList<Time> times;
    qsizetype cursor = 0;
    auto it = token().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto time = timeOf(match);
        if (!time ||
            !isSeparatorOnly(QStringView(text).sliced(cursor, match.capturedStart(0) - cursor)))
            return std::nullopt;
        times.append(*time);
        cursor = match.capturedEnd(0);
    }
    if (!isSeparatorOnly(QStringView(text).sliced(cursor)))
        return std::nullopt;
    return sortedUnique(std::move(times));
}

QString format(const QList<Time>& times)
{
    QStringList parts;
    parts.reserve(times.size());
    for (const Time& t : times)
        parts.append(QString::asprintf("%d:%02d", t.h, t.m));
    return parts.join(u',');
}

QString repair(const QString& text)
{
    if (const auto times = parse(text))
        return format(*times);
    QList<Time> collected;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        if (const auto times = parse(piece))
            collected.append(*times);
    }
    if (collected.isEmpty())
        return QString(Settings::defaultTimesText);
    return format(sortedUnique(std::move(collected)));
}

} // namespace TimeList
