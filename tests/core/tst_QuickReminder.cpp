#include "TestZone.h"
#include "core/time/QuickReminder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Local ISO text ("2025-03-01T14:20:15") or UTC ("…Z"), read in the current zone.
QDateTime instant(const QString& iso)
{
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

        QTest::newRow("minutes") << u"10분 뒤 전화하기"_s << u"2025-03-01T14:30:15"_s
                                 << u"전화하기"_s;
        QTest::newRow("no blank before 뒤")
            << u"10분뒤 전화"_s << u"2025-03-01T14:30:15"_s << u"전화"_s;
        QTest::newRow("뒤에") << u"10분 뒤에 전화"_s << u"2025-03-01T14:30:15"_s << u"전화"_s;
        QTest::newRow("후") << u"10분 후 전화"_s << u"2025-03-01T14:30:15"_s << u"전화"_s;
        QTest::newRow("hours") << u"2시간 후 회의"_s << u"2025-03-01T16:20:15"_s << u"회의"_s;
        QTest::newRow("four digits")
            << u"9999분 뒤 점검"_s << u"2025-03-08T12:59:15"_s << u"점검"_s;
        QTest::newRow("zero minutes") << u"0분 뒤 전화"_s << QString() << QString();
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
        QTest::newRow("a minute ahead") << u"14:21 회의"_s << u"2025-03-01T14:21:00"_s << u"회의"_s;

        QTest::newRow("24-hour 3시 is tomorrow")
            << u"3시 회의"_s << u"2025-03-02T03:00:00"_s << u"회의"_s;
        QTest::newRow("12시") << u"12시 점심"_s << u"2025-03-02T12:00:00"_s << u"점심"_s;
        QTest::newRow("오전 12시") << u"오전 12시 알람"_s << u"2025-03-02T00:00:00"_s << u"알람"_s;
        QTest::newRow("this minute has passed")
            << u"14:20 회의"_s << u"2025-03-02T14:20:00"_s << u"회의"_s;
        QTest::newRow("내일") << u"내일 9시 회의"_s << u"2025-03-02T09:00:00"_s << u"회의"_s;
        QTest::newRow("모레") << u"모레 오전 10:30 병원"_s << u"2025-03-03T10:30:00"_s << u"병원"_s;

        QTest::newRow("오늘, passed") << u"오늘 9시 회의"_s << QString() << QString();
        QTest::newRow("오늘 오후, passed") << u"오늘 오후 2시 보고"_s << QString() << QString();
        QTest::newRow("오후 13시") << u"오후 13시 회의"_s << QString() << QString();
        QTest::newRow("25시") << u"25시 회의"_s << QString() << QString();

        QTest::newRow("only the rest of a time: 반") << u"3시 반"_s << QString() << QString();
        QTest::newRow("only the rest of a time: 분") << u"3시 30분"_s << QString() << QString();
        QTest::newRow("시 분 and task")
            << u"3시 30분 회의"_s << u"2025-03-02T03:30:00"_s << u"회의"_s;
        QTest::newRow("반에 and task")
            << u"3시 반에 회의"_s << u"2025-03-02T03:30:00"_s << u"회의"_s;
        QTest::newRow("에 splits the minutes off")
            << u"3시에 30분 산책"_s << u"2025-03-02T03:00:00"_s << u"30분 산책"_s;

        QTest::newRow("no phrase") << u"회의"_s << QString() << QString();
        QTest::newRow("one-digit minute") << u"1:5 회의"_s << QString() << QString();
        QTest::newRow("phrase not leading") << u"지금 10분 뒤 전화"_s << QString() << QString();
        QTest::newRow("phrase without task") << u"10분 뒤"_s << QString() << QString();
        QTest::newRow("no blank after phrase") << u"10분 뒤전화"_s << QString() << QString();
        QTest::newRow("non-ASCII digits") << u"٣시 회의"_s << QString() << QString();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, rest);
        QVERIFY(useZone("Asia/Seoul"));

        const auto reminder = QuickReminder::parse(text, instant(u"2025-03-01T14:20:15"_s));
        QCOMPARE(reminder.has_value(), !date.isEmpty());
        if (!reminder)
            return;
        QCOMPARE(reminder->date.timeSpec(), Qt::UTC);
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
        QTest::newRow("missing 2:30 moves to 3:00")
            << ny << u"2025-03-08T14:00:00"_s << u"내일 2시 30분 회의"_s
            << u"2025-03-09T07:00:00Z"_s;
        QTest::newRow("passed, tomorrow's is missing")
            << ny << u"2025-03-08T23:00:00"_s << u"2:30 회의"_s << u"2025-03-09T07:00:00Z"_s;
        // Today's 2:30 did not exist (moved to 3:00); tomorrow has it, and that is what was typed.
        QTest::newRow("passed in today's gap, tomorrow has it")
            << ny << u"2025-03-09T10:00:00"_s << u"2:30 회의"_s << u"2025-03-10T06:30:00Z"_s;
        QTest::newRow("relative counts real time")
            << ny << u"2025-03-09T01:30:00"_s << u"2시간 후 회의"_s << u"2025-03-09T08:30:00Z"_s;
        QTest::newRow("repeated 1:30 takes the first")
            << ny << u"2025-11-01T12:00:00"_s << u"내일 1시 30분 회의"_s
            << u"2025-11-02T05:30:00Z"_s;
        QTest::newRow("tomorrow has another offset")
            << ny << u"2025-11-01T12:00:00"_s << u"내일 오전 9시 회의"_s
            << u"2025-11-02T14:00:00Z"_s;
        QTest::newRow("Berlin missing 2:30") << berlin << u"2025-03-29T10:00:00"_s
                                             << u"내일 2:30 산책"_s << u"2025-03-30T01:00:00Z"_s;
        QTest::newRow("Berlin repeated 2:30")
            << berlin << u"2025-10-24T10:00:00"_s << u"모레 2시 30분 산책"_s
            << u"2025-10-26T00:30:00Z"_s;
        QTest::newRow("Berlin repeated, first still ahead")
            << berlin << u"2025-10-26T00:10:00Z"_s << u"2:30 회의"_s << u"2025-10-26T00:30:00Z"_s;
        QTest::newRow("Berlin repeated, first passed")
            << berlin << u"2025-10-26T01:10:00Z"_s << u"2:30 회의"_s << u"2025-10-27T01:30:00Z"_s;
        QTest::newRow("half-hour gap") << lordHowe << u"2025-10-04T10:00:00"_s
                                       << u"내일 2시 15분 산책"_s << u"2025-10-04T15:30:00Z"_s;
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

    void label_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("label");

        QTest::newRow("today") << u"2025-03-01T09:05:00"_s << u"오늘 09:05"_s;
        QTest::newRow("tomorrow") << u"2025-03-02T18:00:00"_s << u"내일 18:00"_s;
        QTest::newRow("day after tomorrow") << u"2025-03-03T10:30:00"_s << u"3월 3일 10:30"_s;
        QTest::newRow("next year") << u"2026-01-02T09:00:00"_s << u"2026년 1월 2일 09:00"_s;
        QTest::newRow("yesterday") << u"2025-02-28T09:00:00"_s << u"2월 28일 09:00"_s;
        QTest::newRow("UTC instant in local terms") << u"2025-03-01T15:30:00Z"_s << u"내일 00:30"_s;
    }

    void label()
    {
        QFETCH(QString, date);
        QFETCH(QString, label);
        QVERIFY(useZone("Asia/Seoul"));
        QCOMPARE(QuickReminder::label(instant(date).toUTC(), instant(u"2025-03-01T14:20:15"_s)),
                 label);
    }

    void labelOnClockChangeDay()
    {
        QVERIFY(useZone("America/New_York"));
        const QDateTime now = instant(u"2025-03-08T14:00:00"_s);
        QCOMPARE(QuickReminder::label(instant(u"2025-03-09T07:00:00Z"_s), now), u"내일 03:00"_s);
        QCOMPARE(QuickReminder::label(instant(u"2025-03-09T05:59:00Z"_s), now), u"내일 00:59"_s);
    }
};

QTEST_GUILESS_MAIN(TestQuickReminder)
#include "tst_QuickReminder.moc"
