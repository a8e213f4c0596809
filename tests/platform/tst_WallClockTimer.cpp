/*
 * Checks a one-shot timer that is armed for a wall-clock moment in UTC: it fires once, not before
 * the last moment it was given, and stop() silences it. The tests arm real timers and let the
 * event loop run to receive timeout(). armedFor() returns the pending moment, and std::nullopt
 * after firing or stopping.
 */
#include "platform/WallClockTimer.h"

#include <QSignalSpy>
#include <QTest>

class TestWallClockTimer : public QObject {
    Q_OBJECT
private slots:
    void firesOnceAtTheLastArmedMoment_data()
    {
        QTest::addColumn<QList<int>>("armedMs");
        QTest::newRow("a second ahead") << QList<int>{1000};
        QTest::newRow("an hour ago fires at once") << QList<int>{-3600 * 1000};
        // If the first moment survived the second arm(), the timer would fire after 200 ms, well
        // before the expected 1200 ms.
        QTest::newRow("re-armed later") << QList<int>{200, 1200};
        QTest::newRow("re-armed earlier") << QList<int>{5000, 300};
    }

    void firesOnceAtTheLastArmedMoment()
    {
        QFETCH(QList<int>, armedMs);
        const auto timer = WallClockTimer::create();
        QDateTime at;
        for (int ms : armedMs) {
            // Each arm() replaces the one before, so after the loop "at" holds the only moment
            // that counts.
            at = QDateTime::currentDateTimeUtc().addMSecs(ms);
            timer->arm(at);
        }
        QCOMPARE(timer->armedFor(), at);

        QList<QDateTime> firedAt;
        // Connecting after arm() misses nothing as long as arm() does not emit by itself: no event
        // loop has run since, so even the row an hour in the past has yet to fire.
        connect(timer.get(), &WallClockTimer::timeout, this,
                [&] { firedAt << QDateTime::currentDateTimeUtc(); });
        QTRY_COMPARE_WITH_TIMEOUT(firedAt.size(), 1, 5000);
        QVERIFY2(firedAt.first() >= at, "fired before the wall-clock moment");
        QCOMPARE(timer->armedFor(), std::nullopt);
        // One-shot: nothing follows.
        QTest::qWait(300);
        QCOMPARE(firedAt.size(), 1);
    }

    void stoppedTimerStaysSilent()
    {
        const auto timer = WallClockTimer::create();
        QSignalSpy spy(timer.get(), &WallClockTimer::timeout);
        timer->arm(QDateTime::currentDateTimeUtc().addMSecs(200));
        timer->stop();
        QCOMPARE(timer->armedFor(), std::nullopt);
        // Fixed on purpose: past the moment it was armed for, nothing may fire.
        QTest::qWait(500);
        QCOMPARE(spy.count(), 0);
    }

    void stopAfterExpiryBeforeTheLoopRuns()
    {
        // Expired in the kernel but not yet read: stopping must still swallow it.
        const auto timer = WallClockTimer::create();
        QSignalSpy spy(timer.get(), &WallClockTimer::timeout);
        timer->arm(QDateTime::currentDateTimeUtc().addSecs(-1));
        timer->stop();
        // Fixed on purpose: the expiry already in the kernel must not fire.
        QTest::qWait(200);
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWallClockTimer)
#include "tst_WallClockTimer.moc"
