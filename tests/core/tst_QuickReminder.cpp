/*
 * Checks how a Korean phrase at the start of a to-do text becomes a reminder: its moment, the text
 * left over and an optional repeat rule, and how such moments are shown again as labels. Most
 * tests are tables whose rows hold moments as text. The test function first sets the time zone,
 * then turns those texts into instants, calls the parser with a fixed "now" and compares. That
 * order is needed because a text without "Z" means a different instant in each zone. An empty
 * expected date stands for a text that must give no reminder.
 */
#include "TestZone.h"
#include "core/time/QuickReminder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Local ISO text ("2025-03-01T14:20:15") or UTC ("…Z"), read in the current zone.
QDateTime instant(const QString& iso)
{
    // Call it after useZone(), since a text without "Z" is resolved in the zone in force at that
    // moment. The tables therefore store strings, not QDateTime values: they are filled before the
    // test function picks the zone.
    return QDateTime::fromString(iso, Qt::ISODate);
}

} // namespace

class TestQuickReminder : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date"); // local; empty: no reminder
        QTest::addColumn<QString>("rest");

        // Relative phrases count from the exact moment and keep its seconds: 14:20:15 plus 10
        // minutes is 14:30:15. Clock times further down end in :00 instead.
        QTest::newRow("minutes") << u"10분 뒤 전화하기"_s << u"2025-03-01T14:30:15"_s
                                 << u"전화하기"_s;
        QTest::newRow("no blank before 뒤")
            << u"10분뒤 전화"_s << u"2025-03-01T14:30:15"_s << u"전화"_s;
        QTest::newRow("뒤에") << u"10분 뒤에 전화"_s << u"2025-03-01T14:30:15"_s << u"전화"_s;
        QTest::newRow("후") << u"10분 후 전화"_s << u"2025-03-01T14:30:15"_s << u"전화"_s;
        QTest::newRow("hours") << u"2시간 후 회의"_s << u"2025-03-01T16:20:15"_s << u"회의"_s;
        // 9999 minutes are 6 days, 22 hours and 39 minutes, which leads from March 1, 14:20:15 to
        // March 8, 12:59:15.
        QTest::newRow("four digits")
            << u"9999분 뒤 점검"_s << u"2025-03-08T12:59:15"_s << u"점검"_s;
        QTest::newRow("zero minutes") << u"0분 뒤 전화"_s << QString() << QString();
        // The ideographic space U+3000 counts as a blank just like the ASCII one, and the line
        // break at the end is trimmed from the task.
        QTest::newRow("outer blanks trimmed")
            << u"  10분 뒤\u3000 전화 \n"_s << u"2025-03-01T14:30:15"_s << u"전화"_s;

        QTest::newRow("오후 3시") << u"오후 3시 회의"_s << u"2025-03-01T15:00:00"_s << u"회의"_s;
        QTest::newRow("3시반") << u"오후 3시반 회의"_s << u"2025-03-01T15:30:00"_s << u"회의"_s;
        QTest::newRow("3시 반") << u"오후 3시 반 회의"_s << u"2025-03-01T15:30:00"_s << u"회의"_s;
        QTest::newRow("clock with 에")
            << u"15:00에 회의"_s << u"2025-03-01T15:00:00"_s << u"회의"_s;
        QTest::newRow("full-width colon")
            << u"15：00 회의"_s << u"2025-03-01T15:00:00"_s << u"회의"_s;
        QTest::newRow("오늘 later today")
            << u"오늘 오후 3시 회의"_s << u"2025-03-01T15:00:00"_s << u"회의"_s;
        // 14:21:00 is only 45 seconds away but still ahead, so it stays today.
        QTest::newRow("a minute ahead") << u"14:21 회의"_s << u"2025-03-01T14:21:00"_s << u"회의"_s;

        // A digit hour without a period word is read on the 24-hour clock. 3시 is therefore 03:00,
        // which has passed by 14:20, and the reminder moves to tomorrow rather than to 15:00.
        QTest::newRow("24-hour 3시 is tomorrow")
            << u"3시 회의"_s << u"2025-03-02T03:00:00"_s << u"회의"_s;
        QTest::newRow("12시") << u"12시 점심"_s << u"2025-03-02T12:00:00"_s << u"점심"_s;
        QTest::newRow("오전 12시") << u"오전 12시 알람"_s << u"2025-03-02T00:00:00"_s << u"알람"_s;
        // The comparison includes the seconds: 14:20:00 lies 15 seconds before now, so the next
        // match is tomorrow.
        QTest::newRow("this minute has passed")
            << u"14:20 회의"_s << u"2025-03-02T14:20:00"_s << u"회의"_s;
        QTest::newRow("내일") << u"내일 9시 회의"_s << u"2025-03-02T09:00:00"_s << u"회의"_s;
        QTest::newRow("모레") << u"모레 오전 10:30 병원"_s << u"2025-03-03T10:30:00"_s << u"병원"_s;

        // Once 오늘 is written, a passed time is refused. Rolling on to tomorrow, as without a day
        // word, would contradict the text.
        QTest::newRow("오늘, passed") << u"오늘 9시 회의"_s << QString() << QString();
        QTest::newRow("오늘 오후, passed") << u"오늘 오후 2시 보고"_s << QString() << QString();
        QTest::newRow("오후 13시") << u"오후 13시 회의"_s << QString() << QString();
        QTest::newRow("25시") << u"25시 회의"_s << QString() << QString();

        // The minutes belong to the time even when nothing follows, so 반 or 30분 must not be taken
        // for the task. With no task left there is no reminder.
        QTest::newRow("only the rest of a time: 반") << u"3시 반"_s << QString() << QString();
        QTest::newRow("only the rest of a time: 분") << u"3시 30분"_s << QString() << QString();
        QTest::newRow("시 분 and task")
            << u"3시 30분 회의"_s << u"2025-03-02T03:30:00"_s << u"회의"_s;
        QTest::newRow("반에 and task")
            << u"3시 반에 회의"_s << u"2025-03-02T03:30:00"_s << u"회의"_s;
        // The particle 에 closes the time. The hour stays 03:00 and 30분 goes to the task, unlike
        // the row "시 분 and task", which gives 03:30.
        QTest::newRow("에 splits the minutes off")
            << u"3시에 30분 산책"_s << u"2025-03-02T03:00:00"_s << u"30분 산책"_s;

        QTest::newRow("no phrase") << u"회의"_s << QString() << QString();
        // A minute after a colon needs two digits, and a phrase counts only at the very start of
        // the text with a blank behind it. The rows below break one such condition at a time.
        QTest::newRow("one-digit minute") << u"1:5 회의"_s << QString() << QString();
        QTest::newRow("phrase not leading") << u"지금 10분 뒤 전화"_s << QString() << QString();
        QTest::newRow("phrase without task") << u"10분 뒤"_s << QString() << QString();
        QTest::newRow("no blank after phrase") << u"10분 뒤전화"_s << QString() << QString();
        // The digit is an Arabic-Indic three. Character tests that take any Unicode digit would
        // let it through.
        QTest::newRow("non-ASCII digits") << u"٣시 회의"_s << QString() << QString();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, rest);
        QVERIFY(useZone("Asia/Seoul"));

        const auto reminder = QuickReminder::parse(text, instant(u"2025-03-01T14:20:15"_s));
        // Checked before the early return, so a refused row fails if a reminder appears, and an
        // expected one fails if it is missing.
        QCOMPARE(reminder.has_value(), !date.isEmpty());
        if (!reminder)
            return;
        QCOMPARE(reminder->date.timeSpec(), Qt::UTC);
        // QDateTime compares instants, so the local expected time can be held against the UTC
        // result. The check above it pins the UTC form itself.
        QCOMPARE(reminder->date, instant(date));
        QCOMPARE(reminder->text, rest);
    }

    // Day arithmetic on the days the clocks change; expected instants are UTC.
    void parseAcrossClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");

        const QByteArray ny = "America/New_York";
        const QByteArray berlin = "Europe/Berlin";
        const QByteArray lordHowe = "Australia/Lord_Howe";
        // On March 9 New York jumps from 2:00 to 3:00, so 2:30 does not exist. The result is the
        // first moment after the gap, 3:00 at UTC-4 or 07:00Z, and not 3:30.
        QTest::newRow("missing 2:30 moves to 3:00")
            << ny << u"2025-03-08T14:00:00"_s << u"내일 2시 30분 회의"_s
            << u"2025-03-09T07:00:00Z"_s;
        QTest::newRow("passed, tomorrow's is missing")
            << ny << u"2025-03-08T23:00:00"_s << u"2:30 회의"_s << u"2025-03-09T07:00:00Z"_s;
        // Today's 2:30 did not exist (moved to 3:00); tomorrow has it, and that is what was typed.
        QTest::newRow("passed in today's gap, tomorrow has it")
            << ny << u"2025-03-09T10:00:00"_s << u"2:30 회의"_s << u"2025-03-10T06:30:00Z"_s;
        // 1:30 is 06:30Z, and two real hours later it is 08:30Z. The wall clock then shows 4:30,
        // because the hour from 2:00 to 3:00 is missing.
        QTest::newRow("relative counts real time")
            << ny << u"2025-03-09T01:30:00"_s << u"2시간 후 회의"_s << u"2025-03-09T08:30:00Z"_s;
        // 1:30 occurs twice on November 2. The first is still at UTC-4, which gives 05:30Z; the
        // second would be 06:30Z.
        QTest::newRow("repeated 1:30 takes the first")
            << ny << u"2025-11-01T12:00:00"_s << u"내일 1시 30분 회의"_s
            << u"2025-11-02T05:30:00Z"_s;
        // 9:00 tomorrow is at UTC-5, so 14:00Z. Adding 24 hours to today's 9:00 would give 13:00Z,
        // an hour too early.
        QTest::newRow("tomorrow has another offset")
            << ny << u"2025-11-01T12:00:00"_s << u"내일 오전 9시 회의"_s
            << u"2025-11-02T14:00:00Z"_s;
        QTest::newRow("Berlin missing 2:30") << berlin << u"2025-03-29T10:00:00"_s
                                             << u"내일 2:30 산책"_s << u"2025-03-30T01:00:00Z"_s;
        QTest::newRow("Berlin repeated 2:30")
            << berlin << u"2025-10-24T10:00:00"_s << u"모레 2시 30분 산책"_s
            << u"2025-10-26T00:30:00Z"_s;
        // 00:10Z is 2:10 on the first pass through the repeated hour, so the first 2:30, at
        // 00:30Z, is still to come.
        QTest::newRow("Berlin repeated, first still ahead")
            << berlin << u"2025-10-26T00:10:00Z"_s << u"2:30 회의"_s << u"2025-10-26T00:30:00Z"_s;
        // 01:10Z is 2:10 on the second pass. Another 2:30 follows 20 minutes later, but the first
        // one has gone by, so the day counts as passed and the result is the 2:30 of October 27.
        QTest::newRow("Berlin repeated, first passed")
            << berlin << u"2025-10-26T01:10:00Z"_s << u"2:30 회의"_s << u"2025-10-27T01:30:00Z"_s;
        // Lord Howe shifts by 30 minutes, so code that assumes a whole hour fails here. 2:00 jumps
        // to 2:30, and the missing 2:15 becomes 2:30 at UTC+11, which is 15:30Z.
        QTest::newRow("half-hour gap") << lordHowe << u"2025-10-04T10:00:00"_s
                                       << u"내일 2시 15분 산책"_s << u"2025-10-04T15:30:00Z"_s;
        // The clock goes back from 2:00 to 1:30, so 1:45 comes twice. The first, at UTC+11, is
        // 14:45Z.
        QTest::newRow("half-hour repeat") << lordHowe << u"2025-04-05T10:00:00"_s
                                          << u"내일 1:45 산책"_s << u"2025-04-05T14:45:00Z"_s;
    }

    void parseAcrossClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QString, text);
        QFETCH(QString, date);
        QVERIFY(useZone(zone.constData()));

        const auto reminder = QuickReminder::parse(text, instant(now));
        QVERIFY(reminder);
        QCOMPARE(reminder->date, instant(date));
    }

    // The phrases beyond the first prefix: one table per rule, each row with its moment (local,
    // or UTC with "Z"), the to-do text and the repeat. Now is Saturday 2025-03-01 14:20:15 in
    // Seoul unless a row says otherwise; New York rows sit on its clock changes.
    void phrases_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date"); // empty: no reminder
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("repeat");

        const QByteArray seoul = "Asia/Seoul";
        const QString sat = u"2025-03-01T14:20:15"_s;
        // Fills in the usual case: an empty "now" becomes the Saturday and an empty zone becomes
        // Seoul. The optional arguments come in the order now, repeat, zone, so a row that sets a
        // later one must pass {} for those before it.
        const auto row = [&](const char* name, const QString& text, const QString& date,
                             const QString& rest, const QString& now = {},
                             const QString& repeat = {}, const QByteArray& zone = {}) {
            QTest::newRow(name) << (zone.isEmpty() ? seoul : zone) << (now.isEmpty() ? sat : now)
                                << text << date << rest << repeat;
        };
        // Passes an empty date, which phrases() takes to mean that parse() must return nothing.
        const auto refused = [&](const char* name, const QString& text, const QString& now = {}) {
            row(name, text, QString(), QString(), now);
        };

        // Period words: the hour is never ambiguous.
        row("오후 native", u"오후 세시 회의"_s, u"2025-03-01T15:00:00"_s, u"회의"_s);
        row("저녁", u"저녁 8시 운동"_s, u"2025-03-01T20:00:00"_s, u"운동"_s);
        row("저녁 6시", u"저녁 6시 약속"_s, u"2025-03-01T18:00:00"_s, u"약속"_s);
        row("아침, passed", u"아침 7시 약"_s, u"2025-03-02T07:00:00"_s, u"약"_s);
        row("새벽", u"새벽 2시 알람"_s, u"2025-03-02T02:00:00"_s, u"알람"_s);
        row("점심 12시", u"점심 12시 약속"_s, u"2025-03-02T12:00:00"_s, u"약속"_s);
        row("낮 2시", u"낮 2시 산책"_s, u"2025-03-02T14:00:00"_s, u"산책"_s);
        row("밤 9시", u"밤 9시 통화"_s, u"2025-03-01T21:00:00"_s, u"통화"_s);
        // 밤 runs over midnight, so 12 and the small hours after it fall on the following date. 밤
        // 12시 on March 1 is March 2, 00:00.
        row("밤 12시 is midnight after", u"밤 12시 정리"_s, u"2025-03-02T00:00:00"_s, u"정리"_s);
        row("밤 1시 after midnight", u"밤 1시 알람"_s, u"2025-03-02T01:00:00"_s, u"알람"_s);
        // Typed at 00:30, the night is already under way. 01:00 is half an hour ahead, so the date
        // must not move on by another day.
        row("밤 1시 typed after midnight", u"밤 1시 알람"_s, u"2025-03-02T01:00:00"_s, u"알람"_s,
            u"2025-03-02T00:30:00"_s);
        row("오늘밤", u"오늘밤 8시 영화"_s, u"2025-03-01T20:00:00"_s, u"영화"_s);
        // 오늘 names the day on which the night begins, so the alarm falls on the calendar day after
        // it.
        row("오늘 밤 1시", u"오늘 밤 1시 빨래"_s, u"2025-03-02T01:00:00"_s, u"빨래"_s);
        row("내일 저녁다섯시", u"내일 저녁다섯시 회식"_s, u"2025-03-02T17:00:00"_s, u"회식"_s);
        row("period, clock form", u"저녁 7:30 운동"_s, u"2025-03-01T19:30:00"_s, u"운동"_s);
        // A period word accepts only hours that fit it. These are refused instead of being bent
        // into a nearby reading, such as 15:00 for 저녁 3시.
        refused("저녁 3시", u"저녁 3시 운동"_s);
        refused("낮 7시", u"낮 7시 산책"_s);
        refused("아침 12시", u"아침 12시 약"_s);
        refused("밤 13시", u"밤 13시 약"_s);

        // Native hours: the next of the two readings, unless a day other than today is named.
        row("세시 before three", u"세시 회의"_s, u"2025-03-01T15:00:00"_s, u"회의"_s);
        row("세시 after three", u"세시 회의"_s, u"2025-03-02T03:00:00"_s, u"회의"_s,
            u"2025-03-01T16:00:00"_s);
        row("세 시 with blank", u"세 시 회의"_s, u"2025-03-01T15:00:00"_s, u"회의"_s);
        row("열한시", u"열한시 정리"_s, u"2025-03-01T23:00:00"_s, u"정리"_s);
        // Noon has passed at 14:20, so the next twelve o'clock is midnight, dated March 2.
        row("열두 시", u"열두 시 점심"_s, u"2025-03-02T00:00:00"_s, u"점심"_s);
        row("반", u"오후세시반 회의"_s, u"2025-03-01T15:30:00"_s, u"회의"_s);
        row("Sino-Korean minutes", u"다섯 시 이십 분 회의"_s, u"2025-03-01T17:20:00"_s, u"회의"_s);
        row("삼십오분", u"세시 삼십오분 통화"_s, u"2025-03-01T15:35:00"_s, u"통화"_s);
        row("digit minutes", u"세시 5분 통화"_s, u"2025-03-01T15:05:00"_s, u"통화"_s);
        // 전 subtracts the minutes from the hour: fifteen minutes before four is 15:45.
        row("N시 M분 전", u"네 시 십오 분 전 출발"_s, u"2025-03-01T15:45:00"_s, u"출발"_s);
        row("전 without blanks", u"네시십오분전 출발"_s, u"2025-03-01T15:45:00"_s, u"출발"_s);
        // Subtracting does not change how a digit hour is read: 5시 is 05:00, ten minutes before is
        // 04:50, and that has passed today.
        row("digit hour 전 is 24-hour", u"5시 10분 전 출발"_s, u"2025-03-02T04:50:00"_s, u"출발"_s);
        // Here 전 begins the word 전화하기, so the minutes are added and the time is 03:30. What
        // follows 전 decides: a blank, or 까지 as in the next row, makes it "before".
        row("digit minutes, then a task starting with 전", u"3시 30분 전화하기"_s,
            u"2025-03-02T03:30:00"_s, u"전화하기"_s);
        row("digit hour 전까지", u"5시 10분 전까지 도착"_s, u"2025-03-02T04:50:00"_s, u"도착"_s);
        // With another day named, "the next reading" no longer helps, so the hour is taken as a
        // daytime one: three becomes 15:00, while nine in the next row stays 09:00.
        row("내일 native is daytime", u"내일 세시 회의"_s, u"2025-03-02T15:00:00"_s, u"회의"_s);
        row("내일 native morning", u"내일 아홉 시 회의"_s, u"2025-03-02T09:00:00"_s, u"회의"_s);
        row("오늘 native, next reading", u"오늘 세시 회의"_s, u"2025-03-01T15:00:00"_s, u"회의"_s);
        refused("오늘 native, both passed", u"오늘 세시 회의"_s, u"2025-03-01T16:00:00"_s);

        // English clock forms, 정오 and 자정.
        row("3pm", u"3pm 회의"_s, u"2025-03-01T15:00:00"_s, u"회의"_s);
        row("3PM", u"3PM 회의"_s, u"2025-03-01T15:00:00"_s, u"회의"_s);
        row("3 pm", u"3 pm 회의"_s, u"2025-03-01T15:00:00"_s, u"회의"_s);
        row("3:30pm", u"3:30pm 회의"_s, u"2025-03-01T15:30:00"_s, u"회의"_s);
        row("11am, passed", u"11am 회의"_s, u"2025-03-02T11:00:00"_s, u"회의"_s);
        // Twelve is the special case of the 12-hour clock: 12am is hour 0, so plain use of the
        // number would give noon.
        row("12am", u"12am 알람"_s, u"2025-03-02T00:00:00"_s, u"알람"_s);
        refused("13pm", u"13pm 회의"_s);
        // The letter after pm makes it part of a longer word, so the text does not start with a
        // time.
        refused("pm in a word", u"3pmx 회의"_s);
        row("정오", u"정오 점심"_s, u"2025-03-02T12:00:00"_s, u"점심"_s);
        row("자정", u"자정 정리"_s, u"2025-03-02T00:00:00"_s, u"정리"_s);
        row("내일 정오", u"내일 정오 점심"_s, u"2025-03-02T12:00:00"_s, u"점심"_s);

        // Relative amounts in digits, native and Sino-Korean words.
        row("한 시간 뒤", u"한 시간 뒤 전화"_s, u"2025-03-01T15:20:15"_s, u"전화"_s);
        row("두 시간 후에", u"두 시간 후에 회의"_s, u"2025-03-01T16:20:15"_s, u"회의"_s);
        row("삼십 분 뒤", u"삼십 분 뒤 빨래"_s, u"2025-03-01T14:50:15"_s, u"빨래"_s);
        row("30분 후에", u"30분 후에 빨래"_s, u"2025-03-01T14:50:15"_s, u"빨래"_s);
        row("1시간 30분 뒤", u"1시간 30분 뒤 출발"_s, u"2025-03-01T15:50:15"_s, u"출발"_s);
        row("1시간 반 뒤", u"1시간 반 뒤 출발"_s, u"2025-03-01T15:50:15"_s, u"출발"_s);
        // 안에 sets a limit, and the reminder comes at its end: 30 minutes from now, just as with 뒤.
        row("분 안에", u"30분 안에 제출"_s, u"2025-03-01T14:50:15"_s, u"제출"_s);
        row("시간 안에", u"2시간 안에 답장"_s, u"2025-03-01T16:20:15"_s, u"답장"_s);
        // Days and weeks keep the time of day down to the second and move the date alone.
        row("일 뒤", u"3일 뒤 반납"_s, u"2025-03-04T14:20:15"_s, u"반납"_s);
        row("주 뒤", u"2주 뒤 검진"_s, u"2025-03-15T14:20:15"_s, u"검진"_s);
        row("일주일 뒤", u"일주일 뒤 반납"_s, u"2025-03-08T14:20:15"_s, u"반납"_s);
        // The parts are added up first, and a sum of zero is refused just like 0분.
        refused("zero", u"0시간 0분 뒤 전화"_s);

        // Days, with and without a time; without one, the first daily time still ahead.
        row("내일", u"내일 회의"_s, u"2025-03-02T09:00:00"_s, u"회의"_s);
        row("모레", u"모레 병원"_s, u"2025-03-03T09:00:00"_s, u"병원"_s);
        row("내일모레", u"내일모레 병원"_s, u"2025-03-03T09:00:00"_s, u"병원"_s);
        row("글피", u"글피 여행"_s, u"2025-03-04T09:00:00"_s, u"여행"_s);
        // At 14:20 the 9:00 slot is over, so 18:00 is taken. At 19:00, in the next row, no daily
        // time is left and the phrase is refused rather than moved to tomorrow.
        row("오늘 without a time", u"오늘 회의"_s, u"2025-03-01T18:00:00"_s, u"회의"_s);
        refused("오늘, no daily time left", u"오늘 회의"_s, u"2025-03-01T19:00:00"_s);
        // The weekday is today, but 10:00 has passed, so it means a week later. The next row has
        // its time still ahead and stays today.
        row("weekday today, passed", u"토요일 10시 청소"_s, u"2025-03-08T10:00:00"_s, u"청소"_s);
        row("weekday today, ahead", u"토요일 오후 5시 청소"_s, u"2025-03-01T17:00:00"_s, u"청소"_s);
        row("weekday", u"월요일 회의"_s, u"2025-03-03T09:00:00"_s, u"회의"_s);
        row("weekday까지", u"금요일까지 보고서"_s, u"2025-03-07T09:00:00"_s, u"보고서"_s);
        row("일요일 메뉴 is a day", u"일요일 메뉴 정하기"_s, u"2025-03-02T09:00:00"_s,
            u"메뉴 정하기"_s);
        // March 1 is a Saturday, so this week ends on Sunday, March 2, and 다음 주 begins the day
        // after. 다다음 주 수요일 is then March 12.
        row("다음 주 (weeks start Monday)", u"다음 주 월요일 9시 보고"_s, u"2025-03-03T09:00:00"_s,
            u"보고"_s);
        row("다음주 without blank", u"다음주 수요일 회의"_s, u"2025-03-05T09:00:00"_s, u"회의"_s);
        row("이번 주", u"이번 주 일요일 청소"_s, u"2025-03-02T09:00:00"_s, u"청소"_s);
        // This week's Friday was February 28. 이번 주 fixes the week, so a passed day is refused, not
        // moved on.
        refused("이번 주, passed", u"이번 주 금요일 회의"_s);
        row("다다음 주", u"다다음 주 수요일 회의"_s, u"2025-03-12T09:00:00"_s, u"회의"_s);
        // Now is itself a Saturday, so 주말 means today, and 18:00 is the first daily time still
        // ahead.
        row("주말 is the coming Saturday", u"주말 대청소"_s, u"2025-03-01T18:00:00"_s, u"대청소"_s);
        row("다음 주말", u"다음 주말 캠핑"_s, u"2025-03-08T09:00:00"_s, u"캠핑"_s);
        row("date and time", u"12월 31일 오후 6시 송년회"_s, u"2025-12-31T18:00:00"_s, u"송년회"_s);
        row("date", u"12월 25일 선물"_s, u"2025-12-25T09:00:00"_s, u"선물"_s);
        row("date passed: next year", u"2월 28일 정산"_s, u"2026-02-28T09:00:00"_s, u"정산"_s);
        // A date missing from a year is skipped, not shifted to March 1, and 2028 is the next year
        // that has it. February 30 below exists in no year and is refused.
        row("2월 29일 waits for a leap year", u"2월 29일 정산"_s, u"2028-02-29T09:00:00"_s,
            u"정산"_s);
        row("day of this month", u"25일 월세"_s, u"2025-03-25T09:00:00"_s, u"월세"_s);
        row("day of this month, today", u"1일 회비"_s, u"2025-03-01T18:00:00"_s, u"회비"_s);
        // Seen from April 10, the 31st is missing in April, so the result is May 31 and not April
        // 30.
        row("31일 skips short months", u"31일 정산"_s, u"2025-05-31T09:00:00"_s, u"정산"_s,
            u"2025-04-10T10:00:00"_s);
        row("year", u"2027년 1월 3일 여행"_s, u"2027-01-03T09:00:00"_s, u"여행"_s);
        row("year, date and time", u"2025년 3월 1일 오후 3시 회의"_s, u"2025-03-01T15:00:00"_s,
            u"회의"_s);
        // A written year leaves nothing to roll forward to, so a date in the past gives no
        // reminder.
        refused("year passed", u"2024년 1월 3일 여행"_s);
        refused("2월 30일", u"2월 30일 회의"_s);
        refused("4월 31일", u"4월 31일 회의"_s);
        refused("13월", u"13월 1일 회의"_s);
        refused("32일", u"32일 회의"_s);

        // Blanks and particles.
        row("에는", u"오후 3시에는 회의"_s, u"2025-03-01T15:00:00"_s, u"회의"_s);
        row("digit hour까지 stays 24-hour", u"3시까지 보고"_s, u"2025-03-02T03:00:00"_s, u"보고"_s);
        row("내일까지", u"내일까지 보고서 제출"_s, u"2025-03-02T09:00:00"_s, u"보고서 제출"_s);
        row("clock까지", u"15:00까지 제출"_s, u"2025-03-01T15:00:00"_s, u"제출"_s);
        // 세 is an hour only with 시 behind it. The day still counts, and the rest goes to the task
        // untouched.
        row("a day, then not a time", u"내일 세 개 사기"_s, u"2025-03-02T09:00:00"_s,
            u"세 개 사기"_s);
        // Without an hour 점심 is an ordinary word. It stays in the task, and the time comes from
        // the daily list.
        row("a day, then 점심 as a word", u"내일 점심 약속"_s, u"2025-03-02T09:00:00"_s,
            u"점심 약속"_s);

        // Ordinary texts that start with a number word or a day-like word.
        refused("두 개", u"두 개 사기"_s);
        refused("한 번", u"한 번 더 확인"_s);
        // An amount needs a word such as 뒤, 후 or 안에 to point at a moment. With 동안 it is a
        // duration, and the whole text is an ordinary to-do.
        refused("세 시간 동안", u"세 시간 동안 공부"_s);
        refused("3일 동안", u"3일 동안 여행"_s);
        refused("1일 1커밋", u"1일 1커밋"_s);
        refused("낮잠", u"낮잠 자기"_s);
        refused("only a time", u"세시 반"_s);
        // 수 can stand for Wednesday in a weekly phrase, but here it is the start of 수영, so no
        // weekday follows 매주.
        refused("매주 수영", u"매주 수영 등록"_s);
        refused("스무 살", u"스무 살 생일"_s);

        // Repeats: the first occurrence and the rule.
        row("매일", u"매일 약 먹기"_s, u"2025-03-02T09:00:00"_s, u"약 먹기"_s, {},
            u"FREQ=DAILY;BYHOUR=9;BYMINUTE=0"_s);
        row("매일 아침 8시", u"매일 아침 8시 약 먹기"_s, u"2025-03-02T08:00:00"_s, u"약 먹기"_s, {},
            u"FREQ=DAILY;BYHOUR=8;BYMINUTE=0"_s);
        row("매일, today still ahead", u"매일 밤 10시 일기"_s, u"2025-03-01T22:00:00"_s, u"일기"_s,
            {}, u"FREQ=DAILY;BYHOUR=22;BYMINUTE=0"_s);
        row("평일", u"평일 9시 출근"_s, u"2025-03-03T09:00:00"_s, u"출근"_s, {},
            u"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9;BYMINUTE=0"_s);
        // The first occurrence must match the rule and lie ahead. Saturday's 9:00 has passed, so
        // the series starts on Sunday.
        row("주말마다", u"주말마다 청소"_s, u"2025-03-02T09:00:00"_s, u"청소"_s, {},
            u"FREQ=WEEKLY;BYDAY=SA,SU;BYHOUR=9;BYMINUTE=0"_s);
        row("매주 주말", u"매주 주말 오후 2시 등산"_s, u"2025-03-02T14:00:00"_s, u"등산"_s, {},
            u"FREQ=WEEKLY;BYDAY=SA,SU;BYHOUR=14;BYMINUTE=0"_s);
        row("매주 월요일", u"매주 월요일 10시 회의"_s, u"2025-03-03T10:00:00"_s, u"회의"_s, {},
            u"FREQ=WEEKLY;BYDAY=MO;BYHOUR=10;BYMINUTE=0"_s);
        row("매주 월·수·금", u"매주 월·수·금 7시 운동"_s, u"2025-03-03T07:00:00"_s, u"운동"_s, {},
            u"FREQ=WEEKLY;BYDAY=MO,WE,FR;BYHOUR=7;BYMINUTE=0"_s);
        row("매주 월수금", u"매주 월수금 저녁 7시 운동"_s, u"2025-03-03T19:00:00"_s, u"운동"_s, {},
            u"FREQ=WEEKLY;BYDAY=MO,WE,FR;BYHOUR=19;BYMINUTE=0"_s);
        row("매주 native hour is daytime", u"매주 금요일 세시 회의"_s, u"2025-03-07T15:00:00"_s,
            u"회의"_s, {}, u"FREQ=WEEKLY;BYDAY=FR;BYHOUR=15;BYMINUTE=0"_s);
        row("매월", u"매월 25일 월세"_s, u"2025-03-25T09:00:00"_s, u"월세"_s, {},
            u"FREQ=MONTHLY;BYMONTHDAY=25;BYHOUR=9;BYMINUTE=0"_s);
        row("매달, passed this month", u"매달 1일 오전 10시 정산"_s, u"2025-04-01T10:00:00"_s,
            u"정산"_s, {}, u"FREQ=MONTHLY;BYMONTHDAY=1;BYHOUR=10;BYMINUTE=0"_s);
        // One o'clock in the night of Monday is already Tuesday. The rule must move along with the
        // date: BYDAY=MO would put every later occurrence a day too early.
        row("past midnight moves the day", u"매주 월요일 밤 1시 백업"_s, u"2025-03-04T01:00:00"_s,
            u"백업"_s, {}, u"FREQ=WEEKLY;BYDAY=TU;BYHOUR=1;BYMINUTE=0"_s);
        refused("매월 32일", u"매월 32일 정산"_s);

        // A zone with daylight saving: wall-clock times hold across the change.
        const QByteArray ny = "America/New_York";
        const QString beforeSpring = u"2025-03-08T14:00:00"_s;
        row("NY: into the gap", u"내일 새벽 2시 30분 점검"_s, u"2025-03-09T07:00:00Z"_s, u"점검"_s,
            beforeSpring, {}, ny);
        // The clock time stays 14:00, although only 71 real hours pass because of the skipped one.
        // The next row counts real time instead, from 19:00Z to 20:00Z.
        row("NY: 일 뒤 keeps the wall clock", u"3일 뒤 반납"_s, u"2025-03-11T14:00:00"_s, u"반납"_s,
            beforeSpring, {}, ny);
        row("NY: 시간 뒤 is real time", u"한 시간 뒤 전화"_s, u"2025-03-08T20:00:00Z"_s, u"전화"_s,
            beforeSpring, {}, ny);
        row("NY: native hour", u"세시 회의"_s, u"2025-03-08T15:00:00"_s, u"회의"_s, beforeSpring,
            {}, ny);
        row("NY: 밤 12시 on the change", u"밤 12시 정리"_s, u"2025-03-09T00:00:00"_s, u"정리"_s,
            beforeSpring, {}, ny);
        row("NY: weekday across the change", u"다음 주 월요일 9시 보고"_s,
            u"2025-03-10T13:00:00Z"_s, u"보고"_s, beforeSpring, {}, ny);
        row("NY: repeated hour takes the first", u"11월 2일 1시 30분 회의"_s,
            u"2025-11-02T05:30:00Z"_s, u"회의"_s, beforeSpring, {}, ny);
        // 8:00 on March 9 is at UTC-4, so 12:00Z. BYHOUR stays 8 because the rule holds local
        // clock time, not UTC.
        row("NY: daily repeat", u"매일 아침 8시 약"_s, u"2025-03-09T12:00:00Z"_s, u"약"_s,
            beforeSpring, u"FREQ=DAILY;BYHOUR=8;BYMINUTE=0"_s, ny);
        refused("NY: impossible", u"저녁 3시 운동"_s, beforeSpring);
    }

    void phrases()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, rest);
        QFETCH(QString, repeat);
        QVERIFY(useZone(zone.constData()));

        const auto reminder = QuickReminder::parse(text, instant(now));
        QCOMPARE(reminder.has_value(), !date.isEmpty());
        if (!reminder)
            return;
        QCOMPARE(reminder->date.timeSpec(), Qt::UTC);
        QCOMPARE(reminder->date.toLocalTime(), instant(date).toLocalTime());
        QCOMPARE(reminder->text, rest);
        // For rows without a repeat both sides are empty; a null and an empty QString compare
        // equal.
        QCOMPARE(reminder->repeat, repeat);
    }

    // A day without a time takes the user's first daily time; with none set, 9:00.
    void dayWithoutTimeUsesTheDailyList()
    {
        QVERIFY(useZone("Asia/Seoul"));
        const QDateTime now = instant(u"2025-03-01T14:20:15"_s);
        const QList<TimeList::Time> daily{{7, 30}, {20, 0}};
        const auto tomorrow = QuickReminder::parse(u"내일 회의"_s, now, daily);
        QVERIFY(tomorrow);
        QCOMPARE(tomorrow->date, instant(u"2025-03-02T07:30:00"_s));
        // 7:30 is over at 14:20, so today takes the second entry. The daily repeat below starts
        // from the first entry again and so falls on tomorrow.
        const auto today = QuickReminder::parse(u"오늘 회의"_s, now, daily);
        QVERIFY(today);
        QCOMPARE(today->date, instant(u"2025-03-01T20:00:00"_s));
        const auto repeat = QuickReminder::parse(u"매일 약"_s, now, daily);
        QVERIFY(repeat);
        QCOMPARE(repeat->date, instant(u"2025-03-02T07:30:00"_s));
        // Passing an empty list is not the same as leaving the argument out: without it, 오늘 회의 in
        // phrases_data() gives 18:00, so the default holds more than 9:00.
        const auto empty = QuickReminder::parse(u"내일 회의"_s, now, {});
        QVERIFY(empty);
        QCOMPARE(empty->date, instant(u"2025-03-02T09:00:00"_s));
        // A time written in the phrase wins over the list.
        const auto written = QuickReminder::parse(u"내일 3시 회의"_s, now, daily);
        QVERIFY(written);
        QCOMPARE(written->date, instant(u"2025-03-02T03:00:00"_s));
    }

    // The preview names a weekday within the next six days when the phrase named one.
    void preview_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");

        // Friday, March 7, is six days ahead, the last day that can go by its name. One day
        // further, the name would equal today's weekday, so the Saturday row shows the date.
        QTest::newRow("weekday") << u"금요일 9시 보고"_s << u"금요일 09:00"_s;
        QTest::newRow("weekday tomorrow stays 내일") << u"일요일 9시 보고"_s << u"내일 09:00"_s;
        QTest::newRow("weekday a week ahead is a date")
            << u"토요일 10시 청소"_s << u"3월 8일 10:00"_s;
        QTest::newRow("weekly repeat") << u"매주 월요일 10시 회의"_s << u"월요일 10:00"_s;
        // March 3 is a Monday, but the phrase said 모레. The weekday is used only if the text named
        // one, so the reminder has to remember how its day was written.
        QTest::newRow("other phrases keep the date") << u"모레 병원"_s << u"3월 3일 09:00"_s;
        QTest::newRow("today") << u"저녁 8시 운동"_s << u"오늘 20:00"_s;
    }

    void preview()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QVERIFY(useZone("Asia/Seoul"));
        const QDateTime now = instant(u"2025-03-01T14:20:15"_s);
        const auto reminder = QuickReminder::parse(text, now);
        QVERIFY(reminder);
        QCOMPARE(reminder->preview(now), label);
    }

    // A repeating to-do's row says how it repeats and when it comes next.
    void reminderLabel()
    {
        QVERIFY(useZone("Asia/Seoul"));
        const QDateTime now = instant(u"2025-03-01T14:20:15"_s);
        const QDateTime monday = instant(u"2025-03-03T10:00:00"_s);
        QCOMPARE(QuickReminder::reminderLabel(monday,
                                              u"FREQ=WEEKLY;BYDAY=MO;BYHOUR=10;BYMINUTE=0"_s, now),
                 u"매주 월요일 10:00 · 다음: 월요일 10:00"_s);
        // This rule has no BYHOUR, so the 08:00 in the label must come from the date.
        QCOMPARE(
            QuickReminder::reminderLabel(instant(u"2025-03-02T08:00:00"_s), u"FREQ=DAILY"_s, now),
            u"매일 08:00 · 다음: 내일 08:00"_s);
        // A rule the label has no words for falls back to the plain date, exactly like no rule at
        // all in the next check.
        QCOMPARE(QuickReminder::reminderLabel(monday, u"FREQ=YEARLY"_s, now), u"3월 3일 10:00"_s);
        QCOMPARE(QuickReminder::reminderLabel(monday, std::nullopt, now), u"3월 3일 10:00"_s);
    }

    void label_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("label");

        QTest::newRow("today") << u"2025-03-01T09:05:00"_s << u"오늘 09:05"_s;
        // Words go by calendar days, not by 24-hour spans: this moment is more than 27 hours away
        // and still 내일.
        QTest::newRow("tomorrow") << u"2025-03-02T18:00:00"_s << u"내일 18:00"_s;
        QTest::newRow("day after tomorrow") << u"2025-03-03T10:30:00"_s << u"3월 3일 10:30"_s;
        QTest::newRow("next year") << u"2026-01-02T09:00:00"_s << u"2026년 1월 2일 09:00"_s;
        // The past has no word of its own; yesterday is shown as a date, without the year since it
        // is the same one.
        QTest::newRow("yesterday") << u"2025-02-28T09:00:00"_s << u"2월 28일 09:00"_s;
        // 15:30Z is already 00:30 on March 2 in Seoul. Taking the day from the UTC value would say
        // 오늘.
        QTest::newRow("UTC instant in local terms") << u"2025-03-01T15:30:00Z"_s << u"내일 00:30"_s;
    }

    void label()
    {
        QFETCH(QString, date);
        QFETCH(QString, label);
        QVERIFY(useZone("Asia/Seoul"));
        // The moment is passed in UTC on purpose, so label() has to convert it to local time
        // itself.
        QCOMPARE(QuickReminder::label(instant(date).toUTC(), instant(u"2025-03-01T14:20:15"_s)),
                 label);
    }

    void labelOnClockChangeDay()
    {
        QVERIFY(useZone("America/New_York"));
        const QDateTime now = instant(u"2025-03-08T14:00:00"_s);
        // The two moments lie on the same day but on either side of the change: 07:00Z is 03:00 at
        // UTC-4, and 05:59Z is 00:59 at UTC-5. Using today's offset for both would show the first
        // as 02:00.
        QCOMPARE(QuickReminder::label(instant(u"2025-03-09T07:00:00Z"_s), now), u"내일 03:00"_s);
        QCOMPARE(QuickReminder::label(instant(u"2025-03-09T05:59:00Z"_s), now), u"내일 00:59"_s);
    }
};

// This macro also defines a main(), so the test cannot be linked into one program with another
// test that does the same.
QTEST_GUILESS_MAIN(TestQuickReminder)
#include "tst_QuickReminder.moc"
