/*
 * Checks how Recurrence reads a rule text, writes it back and labels it, and which moment it gives
 * as the next one. Both tests take their rows from a _data function and build the object with
 * fromRule. A rule row must come back in one fixed spelling or be refused. An occurrence row sets
 * the time zone first, then compares the result with an expected moment, given either in local
 * time or in UTC.
 */
#include "TestZone.h"
#include "core/time/Recurrence.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Text ending in Z is read as UTC, text without an offset in the local zone at the time of the
// call. The zone must therefore be set before this runs.
QDateTime instant(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

} // namespace

class TestRecurrence : public QObject {
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("written"); // empty: not read
        QTest::addColumn<QString>("label");

        QTest::newRow("daily") << u"FREQ=DAILY"_s << u"FREQ=DAILY"_s << u"매일"_s;
        QTest::newRow("weekly") << u"FREQ=WEEKLY;BYDAY=MO,WE,FR"_s
                                << u"FREQ=WEEKLY;BYDAY=MO,WE,FR"_s << u"매주 월·수·금"_s;
        // Lower case, days before the frequency and Friday before Monday are accepted. The text
        // written back has capitals, FREQ first and the days in week order.
        QTest::newRow("weekly, order and case")
            << u"byday=fr,mo;freq=weekly"_s << u"FREQ=WEEKLY;BYDAY=MO,FR"_s << u"매주 월·금"_s;
        // A single day gets its full name in the label, where several days get short names with
        // dots between.
        QTest::newRow("one weekday")
            << u"FREQ=WEEKLY;BYDAY=MO"_s << u"FREQ=WEEKLY;BYDAY=MO"_s << u"매주 월요일"_s;
        QTest::newRow("weekdays") << u"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"_s
                                  << u"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"_s << u"평일"_s;
        QTest::newRow("weekend") << u"FREQ=WEEKLY;BYDAY=SA,SU"_s << u"FREQ=WEEKLY;BYDAY=SA,SU"_s
                                 << u"주말"_s;
        QTest::newRow("monthly") << u"FREQ=MONTHLY;BYMONTHDAY=25"_s
                                 << u"FREQ=MONTHLY;BYMONTHDAY=25"_s << u"매월 25일"_s;
        // The time of day is kept in the written rule but left out of the label.
        QTest::newRow("with its time")
            << u"FREQ=WEEKLY;BYDAY=MO;BYHOUR=10;BYMINUTE=0"_s
            << u"FREQ=WEEKLY;BYDAY=MO;BYHOUR=10;BYMINUTE=0"_s << u"매주 월요일"_s;
        // Refused as a whole, not read as 10:00.
        QTest::newRow("hour without minute") << u"FREQ=DAILY;BYHOUR=10"_s << QString() << QString();
        QTest::newRow("hour 24") << u"FREQ=DAILY;BYHOUR=24;BYMINUTE=0"_s << QString() << QString();
        // What this app does not make is not read (and the to-do keeps the text as it was).
        QTest::newRow("interval") << u"FREQ=DAILY;INTERVAL=2"_s << QString() << QString();
        QTest::newRow("yearly") << u"FREQ=YEARLY"_s << QString() << QString();
        QTest::newRow("weekly without days") << u"FREQ=WEEKLY"_s << QString() << QString();
        QTest::newRow("bad day") << u"FREQ=WEEKLY;BYDAY=XX"_s << QString() << QString();
        // In iCalendar 1MO is the first Monday of the month; such a numbered day is refused.
        QTest::newRow("ordinal day") << u"FREQ=MONTHLY;BYDAY=1MO"_s << QString() << QString();
        QTest::newRow("month day 32") << u"FREQ=MONTHLY;BYMONTHDAY=32"_s << QString() << QString();
        QTest::newRow("negative month day")
            << u"FREQ=MONTHLY;BYMONTHDAY=-1"_s << QString() << QString();
        QTest::newRow("daily with days") << u"FREQ=DAILY;BYDAY=MO"_s << QString() << QString();
        QTest::newRow("no equals") << u"FREQ"_s << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, written);
        QFETCH(QString, label);
        const auto recurrence = Recurrence::fromRule(rule);
        // A refused rule gives an empty optional, so the test returns below before anything
        // dereferences it.
        QCOMPARE(recurrence.has_value(), !written.isEmpty());
        if (!recurrence)
            return;
        QCOMPARE(recurrence->rule(), written);
        QCOMPARE(recurrence->label(), label);
    }

    // The next occurrence after a moment, at the reminder's wall-clock time.
    void nextAfter_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<QString>("next");

        const QByteArray seoul = "Asia/Seoul";
        const QByteArray ny = "America/New_York";
        QTest::newRow("daily, later today") << seoul << u"FREQ=DAILY"_s << u"2025-03-01T07:00:00"_s
                                            << 8 << 0 << u"2025-03-01T08:00:00"_s;
        // The result lies strictly after the given moment. Otherwise a reminder that has just
        // fired would get the same time again.
        QTest::newRow("daily, at the moment itself: the next day")
            << seoul << u"FREQ=DAILY"_s << u"2025-03-01T08:00:00"_s << 8 << 0
            << u"2025-03-02T08:00:00"_s;
        QTest::newRow("weekly, a week on")
            << seoul << u"FREQ=WEEKLY;BYDAY=MO"_s << u"2025-03-03T10:00:00"_s << 10 << 0
            << u"2025-03-10T10:00:00"_s;
        // 3 March 2025 is a Monday and its 7:00 is past by 10:00, so Wednesday the 5th is next.
        QTest::newRow("weekly, next listed day")
            << seoul << u"FREQ=WEEKLY;BYDAY=MO,WE,FR"_s << u"2025-03-03T10:00:00"_s << 7 << 0
            << u"2025-03-05T07:00:00"_s;
        QTest::newRow("weekly, across the year end")
            << seoul << u"FREQ=WEEKLY;BYDAY=TH"_s << u"2025-12-26T09:00:00"_s << 9 << 0
            << u"2026-01-01T09:00:00"_s;
        QTest::newRow("monthly, across the month end")
            << seoul << u"FREQ=MONTHLY;BYMONTHDAY=25"_s << u"2025-01-25T12:00:00"_s << 9 << 0
            << u"2025-02-25T09:00:00"_s;
        // A month without the day is passed over; the 31st does not become 28 February.
        QTest::newRow("monthly 31 skips February")
            << seoul << u"FREQ=MONTHLY;BYMONTHDAY=31"_s << u"2025-01-31T10:00:00"_s << 9 << 0
            << u"2025-03-31T09:00:00"_s;
        QTest::newRow("monthly 29, no leap day")
            << seoul << u"FREQ=MONTHLY;BYMONTHDAY=29"_s << u"2025-01-29T10:00:00"_s << 9 << 0
            << u"2025-03-29T09:00:00"_s;
        QTest::newRow("monthly 29, leap day")
            << seoul << u"FREQ=MONTHLY;BYMONTHDAY=29"_s << u"2024-01-29T10:00:00"_s << 9 << 0
            << u"2024-02-29T09:00:00"_s;
        QTest::newRow("leap day, daily on") << seoul << u"FREQ=DAILY"_s << u"2024-02-28T23:00:00"_s
                                            << 8 << 0 << u"2024-02-29T08:00:00"_s;
        // 8:00 was 13:00Z the day before and is 12:00Z in summer time, 23 hours later. Adding 24
        // hours would give 9:00.
        QTest::newRow("NY spring: 8:00 stays 8:00")
            << ny << u"FREQ=DAILY"_s << u"2025-03-08T08:00:00"_s << 8 << 0
            << u"2025-03-09T12:00:00Z"_s;
        // Here 25 hours pass, from 12:00Z to 13:00Z; adding 24 would give 7:00.
        QTest::newRow("NY fall: 8:00 stays 8:00")
            << ny << u"FREQ=DAILY"_s << u"2025-11-01T08:00:00"_s << 8 << 0
            << u"2025-11-02T13:00:00Z"_s;
        // On 9 March the clocks jump from 2:00 to 3:00, so 2:30 does not exist; 3:00 summer time
        // is 07:00Z.
        QTest::newRow("NY spring: a time in the gap moves to 3:00")
            << ny << u"FREQ=DAILY"_s << u"2025-03-08T02:30:00"_s << 2 << 30
            << u"2025-03-09T07:00:00Z"_s;
        // The wanted time comes in as h and m, so the 3:00 of the day before does not carry over.
        QTest::newRow("NY spring: back to 2:30 the day after")
            << ny << u"FREQ=DAILY"_s << u"2025-03-09T07:00:00Z"_s << 2 << 30
            << u"2025-03-10T06:30:00Z"_s;
        // 1:30 comes at 05:30Z and again at 06:30Z; the earlier one counts.
        QTest::newRow("NY fall: a repeated time, its first")
            << ny << u"FREQ=DAILY"_s << u"2025-11-01T01:30:00"_s << 1 << 30
            << u"2025-11-02T05:30:00Z"_s;
        // 2 April 2025 is a Wednesday, so the result is the Monday after it, with no trace of
        // those slept through.
        QTest::newRow("long sleep: one occurrence, the next after now")
            << seoul << u"FREQ=WEEKLY;BYDAY=MO"_s << u"2025-04-02T12:00:00"_s << 10 << 0
            << u"2025-04-07T10:00:00"_s;
    }

    void nextAfter()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, rule);
        QFETCH(QString, after);
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(QString, next);
        QVERIFY(useZone(zone.constData()));
        const auto recurrence = Recurrence::fromRule(rule);
        QVERIFY(recurrence);
        const auto at = recurrence->nextAfter(instant(after), h, m);
        QVERIFY(at);
        // QDateTime equality compares only the moment, so a local-time result would pass the next
        // line. The UTC form needs its own check.
        QCOMPARE(at->timeSpec(), Qt::UTC);
        QCOMPARE(*at, instant(next));
    }
};

QTEST_GUILESS_MAIN(TestRecurrence)
#include "tst_Recurrence.moc"
