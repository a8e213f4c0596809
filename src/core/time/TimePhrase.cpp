/*
 * Splits a to-do line into a leading Korean or English time phrase and the text after it.
 * TimePhrase::read() first tries a relative phrase ("10분 뒤"), then a day followed by a time. The
 * readers share one Scanner and fill a TimePhrase; each point where the phrase could end is kept
 * as a checkpoint with what was known there. read() then takes the longest checkpoint that leaves
 * some text behind. A phrase that is recognised but names no real moment is returned with
 * impossible set, while ordinary text gives nothing.
 */
#include "core/time/TimePhrase.h"

#include <QDate>
#include <QList>

#include <array>
#include <utility>

namespace {

struct Word {
    QStringView text;
    int value;
};

// The short forms that stand before a unit ("한 시", "두 시간"), not the counting forms.
constexpr std::array<Word, 9> kNativeUnits{{{u"한", 1},
                                            {u"두", 2},
                                            {u"세", 3},
                                            {u"네", 4},
                                            {u"다섯", 5},
                                            {u"여섯", 6},
                                            {u"일곱", 7},
                                            {u"여덟", 8},
                                            {u"아홉", 9}}};
constexpr std::array<Word, 9> kSinoUnits{{{u"일", 1},
                                          {u"이", 2},
                                          {u"삼", 3},
                                          {u"사", 4},
                                          {u"오", 5},
                                          {u"육", 6},
                                          {u"칠", 7},
                                          {u"팔", 8},
                                          {u"구", 9}}};
// In Qt's order, so the index plus one is the day of the week.
constexpr std::array<QStringView, 7> kWeekdays{u"월", u"화", u"수", u"목", u"금", u"토", u"일"};

enum class Period { none, dawn, morning, am, noon, pm, evening, night };

constexpr std::array<std::pair<QStringView, Period>, 8> kPeriods{{{u"새벽", Period::dawn},
                                                                  {u"아침", Period::morning},
                                                                  {u"오전", Period::am},
                                                                  {u"점심", Period::noon},
                                                                  {u"낮", Period::noon},
                                                                  {u"오후", Period::pm},
                                                                  {u"저녁", Period::evening},
                                                                  {u"밤", Period::night}}};

// Narrower than QChar::isDigit(), which also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A cursor over the phrase. Every reader either consumes what it read or leaves the cursor
// where it was.
class Scanner {
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    {
    }

    // Public so that the readers outside the class can save it and put it back when a longer
    // attempt fails.
    qsizetype pos = 0;

    QStringView rest() const { return m_text.sliced(pos); }
    void blanks()
    {
        while (pos < m_text.size() && m_text[pos].isSpace())
            ++pos;
    }
    bool word(QStringView w)
    {
        if (!rest().startsWith(w))
            return false;
        pos += w.size();
        return true;
    }
    bool wordIgnoringCase(QStringView w)
    {
        if (!rest().startsWith(w, Qt::CaseInsensitive))
            return false;
        pos += w.size();
        return true;
    }
    bool letterNext() const { return pos < m_text.size() && m_text[pos].isLetter(); }

    // 1 to maxLen ASCII digits that do not run on into more digits.
    std::optional<int> digits(int maxLen, int* length = nullptr)
    {
        qsizetype n = 0;
        while (pos + n < m_text.size() && isAsciiDigit(m_text[pos + n]))
            ++n;
        // The whole run is counted before its length is judged, so "12345" with a limit of 4 gives
        // nothing rather than 1234.
        if (n == 0 || n > maxLen)
            return std::nullopt;
        const int value = m_text.sliced(pos, n).toInt();
        pos += n;
        if (length)
            *length = int(n);
        return value;
    }

    int wordValue(const std::array<Word, 9>& words)
    {
        for (const Word& w : words) {
            if (word(w.text))
                return w.value;
        }
        return 0;
    }

    // 한 … 아홉, 열, 열한 … 열아홉, 스무, 스물 … 스물아홉; 0 when none.
    int native()
    {
        int tens = 0;
        if (word(u"열"))
            tens = 10;
        else if (word(u"스무"))
            return 20;
        else if (word(u"스물"))
            tens = 20;
        const int unit = wordValue(kNativeUnits);
        if (tens == 20 && unit == 0) {
            pos -= 2; // "스물" alone is a count, not the form before a unit
            return 0;
        }
        return tens + unit;
    }

    // 일 … 구, 십, 이십 … 구십구; 0 when none.
    int sino()
    {
        const qsizetype start = pos;
        // "이십오" reads 2, then 십, then 5, which makes 25; a bare "십" has no leading unit and counts
        // as 10. Without 십 the single unit is the result.
        const int first = wordValue(kSinoUnits);
        if (!word(u"십"))
            return first;
        const int value = (first == 0 ? 1 : first) * 10 + wordValue(kSinoUnits);
        if (value == 0)
            pos = start;
        return value;
    }

    // A count in digits, native or Sino-Korean words: "3", "세", "삼십"; nothing when none.
    std::optional<int> amount()
    {
        if (auto d = digits(4))
            return d;
        // Native words go first because "일곱" (7) begins with the Sino-Korean "일" (1), which would
        // otherwise match and leave "곱" behind. Zero in words means nothing was read, but a typed
        // "0" is returned as an amount.
        if (const int n = native())
            return n;
        if (const int s = sino())
            return s;
        return std::nullopt;
    }

    // 월 … 일 as Qt's day of the week; 0 when none.
    int weekdaySyllable()
    {
        for (int i = 0; i < 7; ++i) {
            if (word(kWeekdays[std::size_t(i)]))
                return i + 1;
        }
        return 0;
    }

    // 월요일 … 일요일; 0 when none.
    int weekday()
    {
        const qsizetype start = pos;
        const int day = weekdaySyllable();
        if (day && word(u"요일"))
            return day;
        pos = start;
        return 0;
    }

private:
    // A view, so the text must outlive the scanner.
    QStringView m_text;
};

// The hour of the day a period word gives an hour of the 12-hour clock; beyond 23 it is the
// night after ("밤 1시" 25). Nothing for an hour the period does not have ("저녁 3시").
std::optional<int> hourIn(Period period, int h)
{
    // Period words go with the 12-hour clock only: "오후 15시" has no hour here and becomes an
    // impossible time.
    if (h < 1 || h > 12)
        return std::nullopt;
    switch (period) {
    case Period::none:
        return std::nullopt;
    case Period::dawn:
    case Period::am:
        return h == 12 ? 0 : h;
    case Period::morning:
        return h == 12 ? std::nullopt : std::optional(h);
    case Period::noon:
        if (h == 12)
            return 12;
        return h <= 5 ? std::optional(h + 12) : std::nullopt;
    case Period::pm:
        return h == 12 ? 12 : h + 12;
    case Period::evening:
        return h >= 5 && h <= 11 ? std::optional(h + 12) : std::nullopt;
    case Period::night:
        // 6 to 11 are hours of the same evening (밤 9시 is 21). From 12 on the count runs past
        // midnight: 밤 12시 is 24 and 밤 2시 is 26, so the minutes still count from the start of the
        // named day.
        if (h >= 6 && h <= 11)
            return h + 12;
        return h == 12 ? 24 : h + 24;
    }
    return std::nullopt;
}

// The places where the phrase may end, shortest first, each with what was read up to there.
using Checkpoints = QList<std::pair<qsizetype, TimePhrase>>;

// Reads an amount, a unit and a closing 뒤, 후 or 안에. Hours and minutes become real seconds, days
// and weeks become calendar days: "1시간 30분 뒤" is 5400 seconds, "2주 뒤" is 14 days. A failure can
// leave the cursor moved, but p is written only on success.
bool readRelative(Scanner& sc, TimePhrase& p)
{
    const auto first = sc.amount();
    if (!first)
        return false;
    sc.blanks();
    qint64 seconds = 0;
    int days = 0;
    if (sc.word(u"시간")) {
        seconds = qint64(*first) * 3600;
        const qsizetype afterHours = sc.pos;
        sc.blanks();
        if (sc.word(u"반")) {
            seconds += 1800;
        } else if (const auto minutes = sc.amount()) {
            sc.blanks();
            // A number after the hours counts only with 분 behind it; otherwise the cursor returns
            // to the end of "시간", where the closing word is then looked for.
            if (sc.word(u"분"))
                seconds += qint64(*minutes) * 60;
            else
                sc.pos = afterHours;
        } else {
            sc.pos = afterHours;
        }
    } else if (sc.word(u"분")) {
        // "주일" is tried before "주", which would match its first syllable and leave "일" in front of
        // the closing word: "일주일 뒤" is 1 times 7 days.
        seconds = qint64(*first) * 60;
    } else if (sc.word(u"주일") || sc.word(u"주")) {
        days = *first * 7;
    } else if (sc.word(u"일")) {
        days = *first;
    } else {
        return false;
    }
    sc.blanks();
    if (!sc.word(u"뒤") && !sc.word(u"후") && !sc.word(u"안에"))
        return false;
    p.relative = true;
    p.realSeconds = seconds;
    p.calendarDays = days;
    p.impossible = seconds == 0 && days == 0;
    return true;
}

// Collects days such as "월·수·금" ({1, 3, 5}) or "월수금". Days must touch or have a list mark between
// them; a blank alone ends the list. The list may hold a day even when the result is false, so the
// caller must then ignore it.
bool readWeekdayList(Scanner& sc, QList<int>& days)
{
    bool named = false;
    while (const int day = sc.weekdaySyllable()) {
        // The word is tried first so that each "요일" is consumed, even when an earlier day already
        // set the flag.
        named = sc.word(u"요일") || named;
        days.append(day);
        const qsizetype afterDay = sc.pos;
        sc.blanks();
        const bool separated = sc.word(u"·") || sc.word(u"・") || sc.word(u",") || sc.word(u"，") ||
                               sc.word(u"、") || sc.word(u"/");
        sc.blanks();
        if (!separated)
            sc.pos = afterDay;
        const qsizetype beforeNext = sc.pos;
        // Looks ahead for another day. If there is none, the cursor returns to just after the last
        // day, so a trailing mark or blank is not taken into the phrase.
        if (!sc.weekdaySyllable()) {
            sc.pos = afterDay;
            break;
        }
        sc.pos = beforeNext;
    }
    // One bare syllable is too easily the start of a word ("매주 수영").
    return days.size() >= 2 || (days.size() == 1 && named);
}

// A keyword alone is not enough for 매주 and 매월: without a usable day p.repeat stays empty and the
// cursor goes back to the start. "매월 40일" is still taken as a repeat, but marked impossible.
bool readRepeat(Scanner& sc, TimePhrase& p)
{
    const qsizetype start = sc.pos;
    if (sc.word(u"매일")) {
        p.repeat = Recurrence::daily();
    } else if (sc.word(u"평일")) {
        sc.word(u"마다");
        p.repeat = Recurrence::weekly({1, 2, 3, 4, 5});
    } else if (sc.word(u"주말마다")) {
        // Needs "마다", because a bare "주말" is a single Saturday, read by readWeek().
        p.repeat = Recurrence::weekly({6, 7});
    } else if (sc.word(u"매주")) {
        sc.blanks();
        QList<int> days;
        if (sc.word(u"주말"))
            p.repeat = Recurrence::weekly({6, 7});
        else if (readWeekdayList(sc, days))
            p.repeat = Recurrence::weekly(days);
    } else if (sc.word(u"매월") || sc.word(u"매달")) {
        sc.blanks();
        const auto day = sc.digits(2);
        sc.blanks();
        if (day && sc.word(u"일")) {
            p.repeat = Recurrence::monthly(*day);
            p.impossible = *day < 1 || *day > 31;
        }
    }
    if (!p.repeat) {
        sc.pos = start;
        return false;
    }
    p.day = TimePhrase::Day::repeat;
    return true;
}

bool readDayWord(Scanner& sc, TimePhrase& p)
{
    // "내일모레" must come before "내일", its own beginning, or it would be read as tomorrow with "모레"
    // left over.
    static constexpr std::array<Word, 5> words{
        {{u"오늘", 0}, {u"내일모레", 2}, {u"내일", 1}, {u"모레", 2}, {u"글피", 3}}};
    for (const Word& w : words) {
        if (sc.word(w.text)) {
            p.day = TimePhrase::Day::offset;
            p.dayOffset = w.value;
            return true;
        }
    }
    return false;
}

// A shift of -1 means no week was named: "금요일" gives day 5 with shift -1, "다음 주 금요일" gives day 5
// with shift 1. A weekend stands for its Saturday. "이번 금요일" without 주 is not accepted.
bool readWeek(Scanner& sc, TimePhrase& p)
{
    const qsizetype start = sc.pos;
    int shift = -1;
    if (sc.word(u"다다음"))
        shift = 2;
    else if (sc.word(u"다음"))
        shift = 1;
    else if (sc.word(u"이번"))
        shift = 0;
    if (shift >= 0)
        sc.blanks();
    int day = 0;
    // Tried before "주", which would otherwise take the first syllable of "다음 주말" and leave "말".
    if (sc.word(u"주말")) {
        day = 6;
    } else if (shift >= 0 && sc.word(u"주")) {
        sc.blanks();
        day = sc.weekday();
        if (!day && sc.word(u"주말")) // "다음 주 주말"
            day = 6;
    } else if (shift < 0) {
        day = sc.weekday();
    }
    if (!day) {
        sc.pos = start;
        return false;
    }
    p.day = TimePhrase::Day::weekday;
    p.weekday = day;
    p.weekShift = shift;
    return true;
}

// Accepts "2026년 1월 2일", "3월 3일" and "25일". Each leading part is optional and gives back its
// digits when its unit does not follow, so the 25 of "25일" is tried as a year and a month before
// it is read as a day. A year needs four digits and a month after it.
bool readDate(Scanner& sc, TimePhrase& p)
{
    const qsizetype start = sc.pos;
    int year = 0;
    int month = 0;
    int length = 0;
    if (const auto y = sc.digits(4, &length); y && length == 4 && sc.word(u"년")) {
        year = *y;
        sc.blanks();
    } else {
        sc.pos = start;
    }
    const qsizetype beforeMonth = sc.pos;
    if (const auto m = sc.digits(2); m && sc.word(u"월")) {
        month = *m;
        sc.blanks();
    } else {
        sc.pos = beforeMonth;
    }
    const auto d = sc.digits(2);
    if (!d || !sc.word(u"일") || (year && !month)) {
        sc.pos = start;
        return false;
    }
    p.year = year;
    p.month = month;
    p.monthDay = *d;
    if (month) {
        p.day = TimePhrase::Day::date;
        // A leap year, so that 2월 29일 is a day that exists (in some year).
        p.impossible = !QDate(year ? year : 2000, month, *d).isValid();
    } else {
        p.day = TimePhrase::Day::monthDay;
        p.impossible = *d < 1 || *d > 31;
    }
    return true;
}

// The order is free to short-circuit because each reader that fails restores the cursor and leaves
// p alone.
bool readDay(Scanner& sc, TimePhrase& p)
{
    return readRepeat(sc, p) || readDayWord(sc, p) || readWeek(sc, p) || readDate(sc, p);
}

// Sets hasTime even when the hour or minute is out of range, so the phrase still counts as one
// with a time, only an impossible one.
void setTime(TimePhrase& p, std::optional<int> minutes)
{
    p.hasTime = true;
    if (minutes)
        p.minutes = *minutes;
    else
        p.impossible = true;
}

// "3pm", "3:30 PM", "11am"; without a period word.
bool readEnglish(Scanner& sc, TimePhrase& p, Checkpoints& out)
{
    const qsizetype start = sc.pos;
    const auto h = sc.digits(2);
    int m = 0;
    if (h && sc.word(u":")) {
        int length = 0;
        const auto minute = sc.digits(2, &length);
        if (!minute || length != 2) {
            sc.pos = start;
            return false;
        }
        m = *minute;
    }
    sc.blanks();
    const bool am = h && sc.wordIgnoringCase(u"am");
    const bool pm = h && !am && sc.wordIgnoringCase(u"pm");
    // A letter right after the marker means it was the start of a word: "3 ampoules" is not 3 am.
    if ((!am && !pm) || sc.letterNext()) {
        sc.pos = start;
        return false;
    }
    // The 12-hour rules apply: "12am" is minute 0, "12:30pm" is 750, and "13pm" is impossible.
    const std::optional<int> hour = hourIn(am ? Period::am : Period::pm, *h);
    setTime(p, hour && m <= 59 ? std::optional(*hour * 60 + m) : std::nullopt);
    out.append({sc.pos, p});
    return true;
}

// "15:30", "오후 3:30".
bool readClock(Scanner& sc, TimePhrase& p, Period period, Checkpoints& out)
{
    const qsizetype start = sc.pos;
    const auto h = sc.digits(2);
    int length = 0;
    const auto m = h && (sc.word(u":") || sc.word(u"：")) ? sc.digits(2, &length) : std::nullopt;
    if (!m || length != 2) {
        sc.pos = start;
        return false;
    }
    // Without a period word the 24-hour clock applies up to 23, so "24:00" is impossible. "오후
    // 3:30" becomes 15 * 60 + 30 = 930.
    const std::optional<int> hour =
        period == Period::none ? (*h <= 23 ? h : std::nullopt) : hourIn(period, *h);
    setTime(p, hour && *m <= 59 ? std::optional(*hour * 60 + *m) : std::nullopt);
    out.append({sc.pos, p});
    return true;
}

// "세 시", "오후 3시 반", "네시십오분전", "저녁 8시 30분".
bool readHour(Scanner& sc, TimePhrase& p, Period period, Checkpoints& out)
{
    const qsizetype start = sc.pos;
    std::optional<int> hour;
    if (const auto d = sc.digits(2)) {
        hour = period == Period::none ? (*d <= 23 ? d : std::nullopt) : hourIn(period, *d);
    } else if (const int n = sc.native(); n >= 1 && n <= 12) {
        // A native hour without a period word could mean either half of the day. The minutes hold
        // the morning reading, with 12 as 0, and daytimeMinutes() derives the other from
        // nativeHour. Digits are taken as the 24-hour clock and are not ambiguous.
        p.twoReadings = period == Period::none;
        p.nativeHour = n;
        hour = period == Period::none ? n % 12 : hourIn(period, n);
    } else {
        sc.pos = start;
        return false;
    }
    sc.blanks();
    if (!sc.word(u"시")) {
        sc.pos = start;
        return false;
    }
    setTime(p, hour ? std::optional(*hour * 60) : std::nullopt);
    // The bare hour is recorded before minutes are tried, so it can still be chosen if the longer
    // reading leaves no task text.
    out.append({sc.pos, p});

    const qsizetype afterHour = sc.pos;
    sc.blanks();
    if (sc.word(u"반")) {
        p.minutes += 30;
        out.append({sc.pos, p});
        return true;
    }
    std::optional<int> minute = sc.digits(2);
    if (!minute) {
        if (const int s = sc.sino())
            minute = s;
    }
    sc.blanks();
    if (!minute || !sc.word(u"분")) {
        // The hour stands on its own, so this is still a success; the number after it belongs to
        // the text.
        sc.pos = afterHour;
        return true;
    }
    const int base = p.minutes;
    if (*minute > 59)
        p.impossible = true;
    p.minutes = base + *minute;
    out.append({sc.pos, p});
    sc.blanks();
    if (sc.word(u"전")) {
        // Counts back from the full hour: "네시십오분전" has base 240 and gives 225, which is 3:45. From
        // hour 0 the result goes below zero, into the day before.
        p.minutes = base - *minute;
        out.append({sc.pos, p});
    }
    return true;
}

void readTime(Scanner& sc, const TimePhrase& day, Checkpoints& out)
{
    const qsizetype start = sc.pos;
    // Starts from a copy of the day, so each checkpoint added here carries both the day and the
    // time.
    TimePhrase p = day;
    if (sc.word(u"정오")) {
        setTime(p, 12 * 60);
        out.append({sc.pos, p});
        return;
    }
    if (sc.word(u"자정")) {
        // The midnight that ends the day, minute 1440, the same value as "밤 12시".
        setTime(p, 24 * 60);
        out.append({sc.pos, p});
        return;
    }
    Period period = Period::none;
    for (const auto& [word, value] : kPeriods) {
        if (sc.word(word)) {
            period = value;
            sc.blanks();
            break;
        }
    }
    // Tried before readClock(), which would accept the "3:30" of "3:30 PM" and leave "PM" as text.
    if (period == Period::none && readEnglish(sc, p, out))
        return;
    if (readClock(sc, p, period, out) || readHour(sc, p, period, out))
        return;
    // A period word without an hour is given back: in "내일 오후 회의" the phrase ends after "내일" and
    // "오후 회의" is the text.
    sc.pos = start;
}

// Where the to-do text starts when the phrase ends at `at`: after an optional particle and at
// least one blank, with some text left.
std::optional<qsizetype> textStart(QStringView text, qsizetype at)
{
    for (QStringView particle :
         {QStringView(u"에는"), QStringView(u"에"), QStringView(u"까지"), QStringView()}) {
        if (!text.sliced(at).startsWith(particle))
            continue;
        const qsizetype after = at + particle.size();
        qsizetype next = after;
        while (next < text.size() && text[next].isSpace())
            ++next;
        // The blank is what rejects a phrase cut out of a longer word: "3시" in "3시간 공부" is
        // followed by "간", so it cannot end there. If a particle matches without a blank after it,
        // the shorter ones are tried next.
        if (next > after && next < text.size())
            return next;
    }
    return std::nullopt;
}

// "반" or "30분" alone after an hour is the rest of the time typed without a task.
bool onlyMinutes(QStringView rest)
{
    Scanner sc(rest);
    if (!sc.word(u"반")) {
        if (!sc.digits(2) && !sc.sino())
            return false;
        sc.blanks();
        if (!sc.word(u"분"))
            return false;
    }
    sc.word(u"에");
    return sc.rest().isEmpty();
}

} // namespace

// Picks the afternoon for native hours 1 to 6 and for 12: "세 시" goes from 180 to 900 and "열두 시"
// from 0 to 720, while "아홉 시" stays at 540.
int TimePhrase::daytimeMinutes() const
{
    if (!twoReadings)
        return minutes;
    return nativeHour <= 6 || nativeHour == 12 ? minutes + 12 * 60 : minutes;
}

std::optional<TimePhrase> TimePhrase::read(QStringView text)
{
    {
        Scanner sc(text);
        TimePhrase p;
        // Must come before the day readers, which would take "3일 뒤 회의" as the 3rd of the month
        // with the text "뒤 회의". It has its own scanner and phrase, so a failed try leaves nothing
        // behind for the second reading.
        if (readRelative(sc, p)) {
            if (const auto start = textStart(text, sc.pos)) {
                p.end = *start;
                return p;
            }
        }
    }

    Scanner sc(text);
    TimePhrase day;
    Checkpoints ends;
    if (readDay(sc, day)) {
        ends.append({sc.pos, day});
        sc.blanks();
    }
    readTime(sc, day, ends);
    // Goes from the longest reading to the shortest. In "내일 세 시간 공부" the end after "세 시" fails
    // because "간" follows, so the phrase falls back to "내일" and the text is "세 시간 공부".
    for (auto it = ends.crbegin(); it != ends.crend(); ++it) {
        const std::optional<qsizetype> start = textStart(text, it->first);
        if (!start)
            continue;
        TimePhrase p = it->second;
        p.end = *start;
        // Never empty, since textStart() succeeds only with text left; the front() call below
        // relies on that.
        const QStringView rest = text.sliced(p.end);
        // "3일 동안 여행" is a length of time, not a day.
        if (rest.startsWith(u"동안") || (p.hasTime && onlyMinutes(rest)))
            p.impossible = true;
        // "1일 1커밋": a count per day, not the first of the month.
        if (p.day == Day::monthDay && !p.hasTime && isAsciiDigit(rest.front()))
            return std::nullopt;
        return p;
    }
    return std::nullopt;
}
