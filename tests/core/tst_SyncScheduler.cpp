#include "ManualTimer.h"
#include "core/autosync/SyncScheduler.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QDateTime t0 = QDateTime::fromString(QStringLiteral("2026-03-02T09:00:00Z"), Qt::ISODate);

// A scheduler on a clock the test moves and a timer the test fires.
struct Fixture {
    QDateTime now = t0;
    ManualTimer* timer = new ManualTimer;
    SyncScheduler scheduler{[this] { return now; }, std::unique_ptr<WallClockTimer>(timer)};
    QSignalSpy runs{&scheduler, &SyncScheduler::runRequested};

    std::optional<QDateTime> armed() const { return timer->armedFor(); }
    void at(std::chrono::seconds since0) { now = t0.addSecs(since0.count()); }
    // Moves the clock to the armed moment and lets the timer fire.
    void fireArmed()
    {
        QVERIFY(armed());
        now = *armed();
        timer->fire();
    }
    // Started, its first run done well at t0.
    void startedAndSynced()
    {
        scheduler.start();
        fireArmed();
        scheduler.finished(true);
        runs.clear();
    }
};

QDateTime after(std::chrono::seconds since0)
{
    return t0.addSecs(since0.count());
}

} // namespace

class TestSyncScheduler : public QObject {
    Q_OBJECT
private slots:
    void nothingIsArmedOrRunWhileOff()
    {
        Fixture f;
        f.scheduler.localChange();
        f.scheduler.popupOpened();
        f.scheduler.woke();
        f.scheduler.networkBack();
        f.scheduler.runNow();
        QVERIFY(!f.armed());
        QCOMPARE(f.runs.count(), 0);

        // Switched off in the middle of a run: its end arms nothing either.
        f.scheduler.start();
        f.fireArmed();
        QCOMPARE(f.runs.count(), 1);
        f.scheduler.stop();
        f.scheduler.localChange();
        f.scheduler.finished(true);
        f.scheduler.runNow();
        QVERIFY(!f.armed());
        QCOMPARE(f.runs.count(), 1);
    }

    void startRunsAtOnceThenEveryQuarterHour()
    {
        Fixture f;
        f.scheduler.start();
        QCOMPARE(f.armed(), t0);
        f.fireArmed();
        QCOMPARE(f.runs.count(), 1);
        QVERIFY(f.scheduler.running());
        QVERIFY(!f.armed()); // nothing is armed while the helper runs
        f.at(4s);
        f.scheduler.finished(true);
        QCOMPARE(f.armed(), after(4s + SyncScheduler::every));
        f.fireArmed();
        QCOMPARE(f.runs.count(), 2);
    }

    void aBurstOfChangesIsOneRun_data()
    {
        QTest::addColumn<QList<int>>("changesAt"); // seconds after t0
        QTest::addColumn<int>("runAt");
        QTest::newRow("one change") << QList<int>{10} << 13;
        QTest::newRow("three quick ones") << QList<int>{10, 11, 12} << 15;
        // A change every two seconds never settles: the burst's first one waits at most 15 s.
        QTest::newRow("endless typing") << QList<int>{10, 12, 14, 16, 18, 20, 22, 24} << 25;
        QTest::newRow("two apart") << QList<int>{10, 20} << 13;
    }
    void aBurstOfChangesIsOneRun()
    {
        QFETCH(QList<int>, changesAt);
        QFETCH(int, runAt);
        Fixture f;
        f.startedAndSynced();
        for (int second : changesAt) {
            // The timer fires on its own when the next change comes after the armed moment.
            if (f.armed() && *f.armed() <= after(std::chrono::seconds(second)) &&
                !f.scheduler.running())
                f.fireArmed();
            if (f.runs.count() > 0)
                break;
            f.at(std::chrono::seconds(second));
            f.scheduler.localChange();
        }
        if (f.runs.count() == 0)
            f.fireArmed();
        QCOMPARE(f.runs.count(), 1);
        QCOMPARE(f.now, after(std::chrono::seconds(runAt)));
    }

    void whatAsksDuringARunQueuesExactlyOneMore()
    {
        Fixture f;
        f.scheduler.start();
        f.fireArmed();
        QCOMPARE(f.runs.count(), 1);
        f.at(1s);
        f.scheduler.runNow();
        f.scheduler.popupOpened();
        f.scheduler.localChange();
        f.scheduler.networkBack();
        f.scheduler.runNow();
        QVERIFY(!f.armed());
        QCOMPARE(f.runs.count(), 1);

        f.at(2s);
        f.scheduler.finished(true);
        QVERIFY(f.armed() && *f.armed() <= f.now); // the queued one, at once
        f.timer->fire();
        QCOMPARE(f.runs.count(), 2);
        f.at(3s);
        f.scheduler.finished(true);
        // Served: only the quarter hour is left.
        QCOMPARE(f.armed(), after(3s + SyncScheduler::every));
    }

    void triggersRunSoon_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("delay");
        QTest::newRow("popup, long after the last run") << "popup" << 0;
        QTest::newRow("wake") << "wake" << 5;
        QTest::newRow("network back") << "network" << 0;
        QTest::newRow("person asks") << "now" << 0;
    }
    void triggersRunSoon()
    {
        QFETCH(QString, trigger);
        QFETCH(int, delay);
        Fixture f;
        f.startedAndSynced();
        f.at(600s);
        if (trigger == u"popup")
            f.scheduler.popupOpened();
        else if (trigger == u"wake")
            f.scheduler.woke();
        else if (trigger == u"network")
            f.scheduler.networkBack();
        else
            f.scheduler.runNow();
        QCOMPARE(f.armed(), after(std::chrono::seconds(600 + delay)));
    }

    void popupOpenedRightAfterAGoodRunAsksNothing()
    {
        Fixture f;
        f.startedAndSynced();
        f.at(SyncScheduler::popupGap - 1s);
        f.scheduler.popupOpened();
        QCOMPARE(f.armed(), after(SyncScheduler::every));
        f.at(SyncScheduler::popupGap);
        f.scheduler.popupOpened();
        QCOMPARE(f.armed(), after(SyncScheduler::popupGap));

        // After a failure the popup always asks again.
        f.fireArmed();
        f.scheduler.finished(false);
        f.scheduler.popupOpened();
        QCOMPARE(f.armed(), f.now);
    }

    void failuresBackOffUpToTheQuarterHour()
    {
        Fixture f;
        f.scheduler.start();
        QList<qint64> waits;
        for (int i = 0; i < 7; ++i) {
            f.fireArmed();
            f.scheduler.finished(false);
            waits.append(f.now.secsTo(*f.armed()));
        }
        QCOMPARE(waits, (QList<qint64>{30, 60, 120, 240, 480, 900, 900}));
        f.fireArmed();
        f.scheduler.finished(true);
        QCOMPARE(f.now.secsTo(*f.armed()), 900);
        f.fireArmed();
        f.scheduler.finished(false);
        QCOMPARE(f.now.secsTo(*f.armed()), 30); // a good run starts the back-off afresh
    }

    void aTimerFiringEarlyIsArmedAgain()
    {
        // The clock was set back after arming: the timer fires, nothing is due yet.
        Fixture f;
        f.startedAndSynced();
        f.at(60s);
        f.timer->fire();
        QCOMPARE(f.runs.count(), 0);
        QCOMPARE(f.armed(), after(SyncScheduler::every));
    }
};

QTEST_GUILESS_MAIN(TestSyncScheduler)
#include "tst_SyncScheduler.moc"
