/*
 * Checks the conversion between local wall-clock time and UTC instants in both directions,
 * switching the process's time zone before the calls. The table pins three rules: a time skipped
 * by a clock change becomes the first instant after the gap, a repeated time means its first
 * occurrence, and a day, hour or minute out of range gives no instant.
 */
#include "TestZone.h"
#include "core/time/LocalTime.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestLocalTime : public QObject {
    Q_OBJECT
private slots:
    void at_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<QString>("expected"); // UTC; empty: no such instant

        const QByteArray ny = "America/New_York";
        QTest::newRow("ordinary day")
            << QByteArray("Asia/Seoul") << QDate(2025, 3, 1) << 9 << 0 << u"2025-03-01T00:00:00Z"_s;
        QTest::newRow("before spring gap")
            << ny << QDate(2025, 3, 9) << 1 << 59 << u"2025-03-09T06:59:00Z"_s;
        QTest::newRow("start of spring gap")
            << ny << QDate(2025, 3, 9) << 2 << 0 << u"2025-03-09T07:00:00Z"_s;
        // New York goes from 2:00 to 3:00 at 07:00Z, so 2:30 does not exist. The result is the end
        // of the gap, not 07:30Z, which would be 3:30.
        QTest::newRow("inside spring gap")
            << ny << QDate(2025, 3, 9) << 2 << 30 << u"2025-03-09T07:00:00Z"_s;
        QTest::newRow("after spring gap")
            << ny << QDate(2025, 3, 9) << 3 << 0 << u"2025-03-09T07:00:00Z"_s;
        // 1:30 comes twice: at 05:30Z with offset -4 and at 06:30Z with offset -5. The first one
        // counts.
        QTest::newRow("repeated hour, first")
            << ny << QDate(2025, 11, 2) << 1 << 30 << u"2025-11-02T05:30:00Z"_s;
        QTest::newRow("after repeated hour")
            << ny << QDate(2025, 11, 2) << 2 << 0 << u"2025-11-02T07:00:00Z"_s;
        QTest::newRow("Berlin gap") << QByteArray("Europe/Berlin") << QDate(2025, 3, 30) << 2 << 30
                                    << u"2025-03-30T01:00:00Z"_s;
        QTest::newRow("Berlin repeat") << QByteArray("Europe/Berlin") << QDate(2025, 10, 26) << 2
                                       << 30 << u"2025-10-26T00:30:00Z"_s;
        // Lord Howe shifts by half an hour, from +10:30 to +11, so 2:00 becomes 2:30. This guards
        // against code that assumes a full hour.
        QTest::newRow("half-hour gap") << QByteArray("Australia/Lord_Howe") << QDate(2025, 10, 5)
                                       << 2 << 15 << u"2025-10-04T15:30:00Z"_s;
        QTest::newRow("half-hour repeat") << QByteArray("Australia/Lord_Howe") << QDate(2025, 4, 6)
                                          << 1 << 45 << u"2025-04-05T14:45:00Z"_s;
        // The clocks skip midnight itself, so this day starts at 1:00, which is 04:00Z with offset
        // -3.
        QTest::newRow("midnight in gap") << QByteArray("America/Santiago") << QDate(2025, 9, 7) << 0
                                         << 0 << u"2025-09-07T04:00:00Z"_s;
        // At midnight the clock goes back to 23:00, still on 5 April. The first 23:30 has offset
        // -3.
        QTest::newRow("late evening repeat") << QByteArray("America/Santiago") << QDate(2025, 4, 5)
                                             << 23 << 30 << u"2025-04-06T02:30:00Z"_s;
        QTest::newRow("hour 24") << ny << QDate(2025, 3, 1) << 24 << 0 << QString();
        QTest::newRow("minute 60") << ny << QDate(2025, 3, 1) << 9 << 60 << QString();
        QTest::newRow("invalid day") << ny << QDate() << 9 << 0 << QString();
    }

    void at()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(QString, expected);
        QVERIFY(useZone(zone.constData()));

        const auto instant = LocalTime::at(day, h, m);
        if (expected.isEmpty()) {
            QVERIFY(!instant);
            return;
        }
        QVERIFY(instant);
        // Checked separately because QDateTime compares instants: a value in local time would pass
        // the next line.
        QCOMPARE(instant->timeSpec(), Qt::UTC);
        QCOMPARE(*instant, QDateTime::fromString(expected, Qt::ISODate));
        QCOMPARE(LocalTime::dayOf(*instant), day); // a moved time stays on its day here
    }

    // 15:30Z is 0:30 on 2 March in Seoul (+9) but 10:30 on 1 March in New York (-5).
    void followsZoneChanges()
    {
        // The same instant is a different day once the zone changes; nothing may be cached.
        const QDateTime instant = QDateTime::fromString(u"2025-03-01T15:30:00Z"_s, Qt::ISODate);
        QVERIFY(useZone("Asia/Seoul"));
        QCOMPARE(LocalTime::dayOf(instant), QDate(2025, 3, 2));
        QCOMPARE(LocalTime::timeOf(instant), QTime(0, 30));
        QVERIFY(useZone("America/New_York"));
        QCOMPARE(LocalTime::dayOf(instant), QDate(2025, 3, 1));
        QCOMPARE(LocalTime::timeOf(instant), QTime(10, 30));
        QCOMPARE(*LocalTime::at(QDate(2025, 3, 1), 9, 0),
                 QDateTime::fromString(u"2025-03-01T14:00:00Z"_s, Qt::ISODate));
    }
};

QTEST_GUILESS_MAIN(TestLocalTime)
#include "tst_LocalTime.moc"
