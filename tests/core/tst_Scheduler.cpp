/*
 * Drives a Scheduler over a real Store in a temporary folder and checks what it reminds of, which
 * daily time it records as claimed and what it waits for next. Fixture ties the parts together:
 * the store asks a lambda for the time, the lambda normally returns Fixture's now, and onFire
 * appends to fired. A typical test adds to-dos, moves now, then calls the scheduler, fires the
 * manual timer or emits a system event. The claimed time lives in the settings as lastFiredSlot,
 * so it outlives a scheduler. Times are mostly written in local time, so the zone has to be set
 * before they are converted.
 */
#include "ManualTimer.h"
#include "core/time/Calendar.h"
#include "core/time/LocalTime.h"
#include "core/time/Scheduler.h"
#include "core/todos/Store.h"
#include "platform/SystemEvents.h"
#include "platform/WallClockTimer.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Changes the zone of the whole process, so it stays in force for later tests until it is set
// again. tzset makes the C library read the new TZ value.
void setZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

// "2025-03-29 09:00:30" in the current local zone, as UTC.
QDateTime local(const QString& text)
{
    // Only the date and time fields are taken from the parsed value; LocalTime::at turns them into
    // a moment. It takes hours and minutes, so the seconds are added afterwards: 09:00:30 is 9:00
    // plus 30 seconds.
    const QDateTime wall = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    const QTime time = wall.time();
    return LocalTime::at(wall.date(), time.hour(), time.minute())->addSecs(time.second());
}

// What one onFire call reminded of, by text.
QList<QStringList> oneCall(const QStringList& texts)
{
    // The texts must be given in sorted order, because firedTexts sorts each call's texts before
    // the two are compared.
    return QList<QStringList>{texts};
}

// The text has to end in Z. Without it Qt would read the time in the local zone and the result
// would change with setZone.
QDateTime utc(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// Gives the to-do a fresh id and leaves its other fields at their defaults. A test that needs a
// repeat sets it on the list afterwards.
Todo makeTodo(const QString& text, const QDateTime& createdAt,
              const std::optional<QDateTime>& remindAt = std::nullopt)
{
    Todo todo;
    todo.id = QUuid::createUuid();
    todo.text = text;
    todo.createdAt = createdAt;
    todo.remindAt = remindAt;
    return todo;
}

// A real store on a temporary folder and settings file, a scheduler with a chosen "now".
struct Fixture {
    // Building a second Fixture on the same base acts as a restart, since it opens the same
    // settings file and the same to-do folder.
    Fixture(const QString& base, const QString& timesText,
            std::unique_ptr<WallClockTimer> wallTimer = std::make_unique<ManualTimer>())
        : settings(base + u"/settings.ini"_s, QSettings::IniFormat)
    {
        // Times already in the file win over timesText, so a restarted Fixture keeps what the
        // earlier one stored.
        if (!settings.contains(u"timesText"_s))
            settings.setValue(u"timesText"_s, timesText);
        StoreParts parts;
        // The lambda reads the members at each call, so assigning now is enough to move time. It
        // captures this, so the Fixture must stay where it was built.
        parts.clock = [this] { return realClock ? QDateTime::currentDateTimeUtc() : now; };
        store = std::make_unique<Store>(base, &settings, parts);
        // The raw pointer is taken before the timer is moved into the scheduler. With a timer of
        // another type the cast gives null, and the test must not use timer.
        timer = dynamic_cast<ManualTimer*>(wallTimer.get());
        auto systemEvents = SystemEvents::create({base + u"/etc"_s, {}, false});
        // Also taken before the move, so that tests can emit the system's signals while the
        // scheduler owns the object.
        events = systemEvents.get();
        scheduler =
            std::make_unique<Scheduler>(*store, std::move(wallTimer), std::move(systemEvents));
        // Records ids, not texts, and one set for each signal, so a test can tell one call with
        // two to-dos from two calls.
        QObject::connect(scheduler.get(), &Scheduler::onFire, scheduler.get(),
                         [this](const QSet<QUuid>& ids) { fired << ids; });
    }

    // Puts the new to-do at the front and hands the whole list back to the store. The id returned
    // is therefore that of the first entry.
    QUuid add(const QString& text, const QDateTime& createdAt,
              const std::optional<QDateTime>& remindAt = std::nullopt)
    {
        QList<Todo> todos = store->todos();
        todos.prepend(makeTodo(text, createdAt, remindAt));
        store->setTodos(todos);
        return todos.first().id;
    }

    // The texts of the to-dos of each onFire call, sorted.
    QList<QStringList> firedTexts() const
    {
        QList<QStringList> result;
        for (const QSet<QUuid>& ids : fired) {
            QStringList texts;
            for (const QUuid& id : ids)
                texts << textOf(id);
            // A QSet has no fixed order; without sorting, the comparisons would pass or fail by
            // chance.
            texts.sort();
            result << texts;
        }
        return result;
    }

    QString textOf(const QUuid& id) const
    {
        for (const Todo& todo : store->todos()) {
            if (todo.id == id)
                return todo.text;
        }
        // An id no longer in the list shows up as a plain mismatch in the comparison.
        return u"?"_s;
    }

    // The claimed time as UTC text, such as 2025-03-29T08:00:00Z, or an empty string when no time
    // has been claimed.
    QString lastFired() const { return settings.value(u"lastFiredSlot"_s).toString(); }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // scheduler goes before the store it refers to, and the store before the settings it was
    // given.
    QSettings settings;
    std::unique_ptr<Store> store;
    ManualTimer* timer = nullptr;
    SystemEvents* events = nullptr;
    std::unique_ptr<Scheduler> scheduler;
    QDateTime now;
    // The system's clock instead of `now`, for the test of the real timer.
    bool realClock = false;
    // One entry for each onFire signal, oldest first.
    QList<QSet<QUuid>> fired;
};

} // namespace

class TestScheduler : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so a zone set by one of them does not
    // reach the next.
    void init() { setZone("Europe/Berlin"); }
    void cleanupTestCase() { setZone("Europe/Berlin"); }

    void slotsResolveLocalDays_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("around");
        QTest::addColumn<int>("adjacentDay");
        QTest::addColumn<QStringList>("expected");
        // 9:00 is 08:00Z on 29 March and 07:00Z on the 30th, when summer time has begun. The slots
        // are resolved day by day, not by adding 24 hours.
        QTest::newRow("today then tomorrow, across the spring change")
            << "Europe/Berlin"_ba << u"9:00,18:00"_s << u"2025-03-29T12:00:00Z"_s << 1
            << QStringList{u"2025-03-29T08:00:00Z"_s, u"2025-03-29T17:00:00Z"_s,
                           u"2025-03-30T07:00:00Z"_s, u"2025-03-30T16:00:00Z"_s};
        // The day around the moment comes first and the adjacent day second, even when that is
        // yesterday. The list is then not in order of time.
        QTest::newRow("today then yesterday")
            << "Asia/Seoul"_ba << u"9:00"_s << u"2025-03-01T03:00:00Z"_s << -1
            << QStringList{u"2025-03-01T00:00:00Z"_s, u"2025-02-28T00:00:00Z"_s};
        // 20:00Z on 28 February is already 5:00 on 1 March in Seoul. Today's 8:00 there is 23:00Z
        // on the 28th.
        QTest::newRow("the local day, not the UTC day")
            << "Asia/Seoul"_ba << u"8:00"_s << u"2025-02-28T20:00:00Z"_s << 1
            << QStringList{u"2025-02-28T23:00:00Z"_s, u"2025-03-01T23:00:00Z"_s};
        // 2:30 is skipped on 30 March, so the slot moves to 3:00 summer time, 01:00Z. The day
        // before still has its 2:30, at 01:30Z.
        QTest::newRow("time in the spring gap: the next existing time")
            << "Europe/Berlin"_ba << u"2:30"_s << u"2025-03-30T10:00:00Z"_s << -1
            << QStringList{u"2025-03-30T01:00:00Z"_s, u"2025-03-29T01:30:00Z"_s};
        // 2:30 comes at 00:30Z in summer time and again at 01:30Z in winter time. Taking the first
        // keeps it to one slot a day.
        QTest::newRow("time repeated in autumn: the first occurrence")
            << "Europe/Berlin"_ba << u"2:30"_s << u"2025-10-26T10:00:00Z"_s << 1
            << QStringList{u"2025-10-26T00:30:00Z"_s, u"2025-10-27T01:30:00Z"_s};
        QTest::newRow("New York spring gap")
            << "America/New_York"_ba << u"2:15"_s << u"2025-03-09T12:00:00Z"_s << 1
            << QStringList{u"2025-03-09T07:00:00Z"_s, u"2025-03-10T06:15:00Z"_s};
        // Empty text is a valid list with no times, not a parse failure, so the test can
        // dereference the result of parse.
        QTest::newRow("no times") << "Europe/Berlin"_ba << QString() << u"2025-03-29T12:00:00Z"_s
                                  << 1 << QStringList();
    }

    void slotsResolveLocalDays()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, times);
        QFETCH(QString, around);
        QFETCH(int, adjacentDay);
        QFETCH(QStringList, expected);
        setZone(zone);
        QStringList got;
        for (const QDateTime& slot :
             Calendar::slotsAround(*TimeList::parse(times), utc(around), adjacentDay))
            got << slot.toUTC().toString(Qt::ISODate);
        QCOMPARE(got, expected);
    }

    void dailyTimes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("times");
        QTest::addColumn<QStringList>("created"); // to-do i has text "i"
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("fired");
        QTest::addColumn<QString>("lastFiredSlot");
        QTest::addColumn<QString>("armedFor");

        // One to-do before the 9:00 slot, one exactly on it and one 30 seconds after. The first
        // two belong to the slot, as the limit includes the slot's own moment.
        const QStringList three{u"2025-03-29 08:00:00"_s, u"2025-03-29 09:00:00"_s,
                                u"2025-03-29 09:00:30"_s};
        QTest::newRow("9:00 on the dot; next is tomorrow's 9:00 in summer time")
            << "Europe/Berlin"_ba << u"9:00"_s << three << u"2025-03-29 09:00:00"_s
            << QStringList{u"0"_s, u"1"_s} << u"2025-03-29T08:00:00Z"_s
            << u"2025-03-30T07:00:00Z"_s;
        // By 9:01 the third to-do exists, but it is measured against the slot, not against the
        // moment of the check.
        QTest::newRow("to-do created at 9:00:30 is left out")
            << "Europe/Berlin"_ba << u"9:00"_s << three << u"2025-03-29 09:01:00"_s
            << QStringList{u"0"_s, u"1"_s} << u"2025-03-29T08:00:00Z"_s
            << u"2025-03-30T07:00:00Z"_s;
        QTest::newRow("Seoul") << "Asia/Seoul"_ba << u"9:00,13:00"_s << three
                               << u"2025-03-29 09:00:00"_s << QStringList{u"0"_s, u"1"_s}
                               << u"2025-03-29T00:00:00Z"_s << u"2025-03-29T04:00:00Z"_s;
        QTest::newRow("woken at 12:59: 9:00 fires 3 h 59 min late")
            << "Europe/Berlin"_ba << u"9:00,13:00"_s << QStringList{u"2025-03-28 20:00:00"_s}
            << u"2025-03-29 12:59:00"_s << QStringList{u"0"_s} << u"2025-03-29T08:00:00Z"_s
            << u"2025-03-29T12:00:00Z"_s;
        // Claimed means that the slot is written to lastFiredSlot. This happens even when it is
        // too late to remind, so a later check does not take it up again.
        QTest::newRow("woken at 13:30: 9:00 is claimed, nothing fires")
            << "Europe/Berlin"_ba << u"9:00"_s << QStringList{u"2025-03-28 20:00:00"_s}
            << u"2025-03-29 13:30:00"_s << QStringList() << u"2025-03-29T08:00:00Z"_s
            << u"2025-03-30T07:00:00Z"_s;
        // The grace is under four hours: 3 h 59 min still fires in the row above, 4 h 00 min does
        // not.
        QTest::newRow("exactly four hours late is too late")
            << "Europe/Berlin"_ba << u"9:00"_s << QStringList{u"2025-03-28 20:00:00"_s}
            << u"2025-03-29 13:00:00"_s << QStringList() << u"2025-03-29T08:00:00Z"_s
            << u"2025-03-30T07:00:00Z"_s;
        // At 1:00 the latest slot is the one at 22:00 the evening before, three hours ago. Looking
        // at today's times alone would lose it.
        QTest::newRow("yesterday's 22:00 after midnight")
            << "Europe/Berlin"_ba << u"9:00,22:00"_s << QStringList{u"2025-03-28 20:00:00"_s}
            << u"2025-03-29 01:00:00"_s << QStringList{u"0"_s} << u"2025-03-28T21:00:00Z"_s
            << u"2025-03-29T08:00:00Z"_s;
        // One second before 9:00 the latest slot is yesterday's, almost 24 hours old and older
        // than the to-do.
        QTest::newRow("before today's time: yesterday's is claimed, quietly")
            << "Europe/Berlin"_ba << u"9:00"_s << QStringList{u"2025-03-28 20:00:00"_s}
            << u"2025-03-29 08:59:59"_s << QStringList() << u"2025-03-28T08:00:00Z"_s
            << u"2025-03-29T08:00:00Z"_s;
        QTest::newRow("a time with nothing to remind of is still claimed")
            << "Europe/Berlin"_ba << u"9:00"_s << QStringList() << u"2025-03-29 09:00:00"_s
            << QStringList() << u"2025-03-29T08:00:00Z"_s << u"2025-03-30T07:00:00Z"_s;
        // Without times there is no slot to claim, so the setting stays unset and nothing is
        // armed.
        QTest::newRow("no times") << "Europe/Berlin"_ba << QString() << three
                                  << u"2025-03-29 09:00:00"_s << QStringList() << QString()
                                  << QString();
    }

    void dailyTimes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, times);
        QFETCH(QStringList, created);
        QFETCH(QString, now);
        QFETCH(QStringList, fired);
        QFETCH(QString, lastFiredSlot);
        QFETCH(QString, armedFor);
        // Must come before local() is used below, as the same text means another moment in another
        // zone.
        setZone(zone);
        QTemporaryDir dir;
        Fixture f(dir.path(), times);
        for (int i = 0; i < created.size(); ++i)
            f.add(QString::number(i), local(created[i]));

        f.now = local(now);
        // A single refresh both checks the latest slot and arms the next time, so the comparisons
        // below cover the two results.
        f.scheduler->refresh();
        QCOMPARE(f.firedTexts(), fired.isEmpty() ? QList<QStringList>() : oneCall(fired));
        QCOMPARE(f.lastFired(), lastFiredSlot);
        QCOMPARE(f.scheduler->armedFor(),
                 armedFor.isEmpty() ? std::nullopt : std::optional(utc(armedFor)));

        // Whatever happens next at the same moment fires nothing more.
        f.scheduler->refresh();
        f.scheduler->check(f.now);
        QCOMPARE(f.fired.size(), fired.isEmpty() ? 0 : 1);
    }

    void lastFiredSlotNeverMovesBack_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("firedAt"); // local in `zone`
        QTest::addColumn<QByteArray>("laterZone");
        QTest::addColumn<QStringList>("laterChecks"); // local in `laterZone`
        // Back to 8:58 makes yesterday's 13:00 the latest time; 9:00 then comes round again.
        QTest::newRow("clock set back a few minutes")
            << "Europe/Berlin"_ba << u"2025-03-29 09:05:00"_s << "Europe/Berlin"_ba
            << QStringList{u"2025-03-29 08:58:00"_s, u"2025-03-29 09:00:00"_s,
                           u"2025-03-29 09:10:00"_s};
        // An hour west, 13:05 becomes 12:05: that day's 9:00 there lies within the grace.
        QTest::newRow("time zone moves west")
            << "Asia/Seoul"_ba << u"2025-03-29 13:05:00"_s << "Asia/Shanghai"_ba
            << QStringList{u"2025-03-29 12:05:00"_s, u"2025-03-29 12:30:00"_s};
    }
    void lastFiredSlotNeverMovesBack()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, firedAt);
        QFETCH(QByteArray, laterZone);
        QFETCH(QStringList, laterChecks);
        setZone(zone);
        QTemporaryDir dir;
        Fixture f(dir.path(), u"9:00,13:00"_s);
        f.add(u"a"_s, local(u"2025-03-28 20:00:00"_s));
        f.now = local(firedAt);
        f.scheduler->check(f.now);
        QCOMPARE(f.firedTexts(), oneCall({u"a"_s}));
        // In the first row this is 9:00 in Berlin, 08:00Z. In the second it is 13:00 in Seoul,
        // 04:00Z, while 9:00 in Shanghai is 01:00Z, earlier than the claim, and so must not fire.
        const QString claimed = f.lastFired();

        setZone(laterZone);
        for (const QString& moment : laterChecks) {
            f.now = local(moment);
            f.scheduler->check(f.now);
        }
        QCOMPARE(f.firedTexts(), oneCall({u"a"_s}));
        QCOMPARE(f.lastFired(), claimed);
    }

    // The counterpart of the test above. A claim two minutes ahead of the clock stands, but one
    // two days ahead gives way; otherwise the reminders would stay silent until the clock caught
    // up.
    void slotClaimedUnderAWrongClockDoesNotSilenceTheTimes()
    {
        // Two days ahead by mistake, then corrected: today's times still fire.
        QTemporaryDir dir;
        Fixture f(dir.path(), u"9:00"_s);
        f.add(u"a"_s, local(u"2025-03-28 20:00:00"_s));
        f.now = local(u"2025-03-31 09:05:00"_s);
        f.scheduler->check(f.now);
        f.now = local(u"2025-03-29 09:05:00"_s);
        f.scheduler->check(f.now);
        QCOMPARE(f.firedTexts(), (QList<QStringList>{{u"a"_s}, {u"a"_s}}));
        // The claim has moved back from 31 March to the slot that fired after the correction.
        QCOMPARE(f.lastFired(), u"2025-03-29T08:00:00Z"_s);
    }

    void claimedTimeStaysFiredAfterARestart()
    {
        QTemporaryDir dir;
        {
            // The inner scope destroys this Fixture, which writes its settings out before the next
            // one opens the same folder.
            Fixture f(dir.path(), u"9:00,13:00"_s);
            f.add(u"a"_s, local(u"2025-03-29 08:00:00"_s));
            f.now = local(u"2025-03-29 09:00:00"_s);
            f.scheduler->start();
            QCOMPARE(f.fired.size(), 1);
        }
        Fixture restarted(dir.path(), u"9:00,13:00"_s);
        // 9:20 is well within the grace, so only the claim kept in the settings holds back a
        // second reminder.
        restarted.now = local(u"2025-03-29 09:20:00"_s);
        restarted.scheduler->start();
        QCOMPARE(restarted.fired.size(), 0);
        QCOMPARE(restarted.scheduler->armedFor(), local(u"2025-03-29 13:00:00"_s));

        // Not running at 13:00, started at 14:00: the missed time fires at launch.
        Fixture later(dir.path(), u"9:00,13:00"_s);
        // The 13:00 slot is an hour late and later than the claimed 9:00, so it fires. The to-do
        // comes from the file the first Fixture left behind.
        later.now = local(u"2025-03-29 14:00:00"_s);
        later.scheduler->start();
        QCOMPARE(later.firedTexts(), oneCall({u"a"_s}));
    }

    void ownReminderFiresOnceAndIsCleared()
    {
        QTemporaryDir dir;
        Fixture f(dir.path(), u"9:00"_s);
        const QDateTime ten = local(u"2025-03-29 10:00:00"_s);
        f.add(u"call"_s, local(u"2025-03-29 07:00:00"_s), ten);
        f.add(u"daily"_s, local(u"2025-03-29 07:00:00"_s));
        f.now = local(u"2025-03-29 09:00:00"_s);
        f.scheduler->start();
        // The daily time leaves out the to-do with a time of its own.
        QCOMPARE(f.firedTexts(), oneCall({u"daily"_s}));
        QCOMPARE(f.scheduler->armedFor(), ten);

        // The clock has to move before the timer fires, since the scheduler decides by the store's
        // clock what is due.
        f.now = ten;
        f.timer->fire();
        QCOMPARE(f.firedTexts().last(), QStringList{u"call"_s});
        // A reminder without a repeat loses its time once it has fired; left in place, it would be
        // due again at the next check.
        QCOMPARE(f.store->scheduledTodos().size(), 0);
        QCOMPARE(f.scheduler->armedFor(), local(u"2025-03-30 09:00:00"_s));

        // The cleared time is on disk, and the list change refreshes without firing again.
        Store reread(dir.path(), &f.settings);
        QCOMPARE(reread.scheduledTodos().size(), 0);
        // Fixed on purpose: nothing more may fire.
        QTest::qWait(50);
        QCOMPARE(f.fired.size(), 2);
    }

    // A repeating reminder fires and moves to its next occurrence at its time of day; weeks
    // missed while asleep fire once, a snooze does not move the time for good, and across a
    // daylight-saving change 10:00 stays 10:00.
    void repeatingReminderMovesOnAndFiresOnceAfterSleep()
    {
        setZone("America/New_York");
        QTemporaryDir dir;
        // With no daily times, whatever fires here comes from the to-do's own reminder.
        Fixture f(dir.path(), QString());
        const QDateTime monday = local(u"2025-03-03 10:00:00"_s);
        const QUuid id = f.add(u"회의"_s, local(u"2025-03-01 07:00:00"_s), monday);
        QList<Todo> todos = f.store->todos();
        todos.first().repeat = u"FREQ=WEEKLY;BYDAY=MO;BYHOUR=10;BYMINUTE=0"_s;
        f.store->setTodos(todos);
        f.now = local(u"2025-03-01 08:00:00"_s);
        f.scheduler->start();
        QCOMPARE(f.scheduler->armedFor(), monday);

        f.now = monday;
        f.timer->fire();
        QCOMPARE(f.firedTexts(), oneCall({u"회의"_s}));
        // The clocks went forward on 9 March: still 10:00 local, an hour less in UTC.
        const QDateTime next = local(u"2025-03-10 10:00:00"_s);
        // Checks the test's own expectation: 10:00 was 15:00Z on 3 March and is 14:00Z a week
        // later.
        QCOMPARE(next, utc(u"2025-03-10T14:00:00Z"_s));
        QCOMPARE(f.store->todo(id)->remindAt, next);
        QCOMPARE(f.scheduler->armedFor(), next);

        // Snoozed ten minutes from the reminder window: it fires then and comes back to 10:00.
        f.store->schedule({id}, monday.addSecs(600));
        f.now = monday.addSecs(600);
        f.scheduler->refresh();
        QCOMPARE(f.fired.size(), 2);
        // The next time is worked out from the 10:00 in the rule, not from the snoozed 10:10.
        QCOMPARE(f.store->todo(id)->remindAt, next);

        // Asleep from before the 10th until the 2nd of April: three occurrences missed.
        f.now = local(u"2025-04-02 12:00:00"_s);
        // The grace of the daily times does not hold for a to-do's own reminder: the one for 10
        // March still fires on 2 April, over three weeks late.
        f.scheduler->refresh();
        QCOMPARE(f.fired.size(), 3);
        QCOMPARE(f.firedTexts().last(), QStringList{u"회의"_s});
        // Counted from now and not from the missed time, or the new time would already be past and
        // fire again at once.
        QCOMPARE(f.store->todo(id)->remindAt, local(u"2025-04-07 10:00:00"_s));
        // Firing moves a repeating to-do on but does not tick it off.
        QVERIFY(!f.store->todo(id)->done);
        // Fixed on purpose: nothing more may fire.
        QTest::qWait(50);
        QCOMPARE(f.fired.size(), 3);
        setZone("Europe/Berlin");
    }

    void dailyAndOwnDueTogetherFireOnce()
    {
        QTemporaryDir dir;
        Fixture f(dir.path(), u"9:00"_s);
        const QDateTime nine = local(u"2025-03-29 09:00:00"_s);
        f.add(u"own"_s, local(u"2025-03-28 12:00:00"_s), nine);
        // Due an hour earlier and not yet fired, so it joins the same call at 9:00.
        f.add(u"own, earlier"_s, local(u"2025-03-28 12:00:00"_s), nine.addSecs(-3600));
        f.add(u"own, tomorrow"_s, local(u"2025-03-28 12:00:00"_s), nine.addDays(1));
        f.add(u"daily"_s, local(u"2025-03-28 12:00:00"_s));
        f.now = nine;
        f.scheduler->check(nine);
        // The daily time and the two own reminders come in one signal, so the user is interrupted
        // once.
        QCOMPARE(f.firedTexts(), oneCall({u"daily"_s, u"own"_s, u"own, earlier"_s}));
        // Only tomorrow's reminder keeps its time.
        QCOMPARE(f.store->scheduledTodos().size(), 1);
    }

    void changedTimesSkipThePastOne()
    {
        QTemporaryDir dir;
        Fixture f(dir.path(), u"9:00,13:00,18:00"_s);
        f.add(u"a"_s, local(u"2025-03-29 07:00:00"_s));
        f.now = local(u"2025-03-29 10:00:00"_s);
        f.scheduler->start();
        QCOMPARE(f.fired.size(), 1); // 9:00, an hour late
        // The new 9:55 is five minutes past, within the grace and later than the claimed 9:00. It
        // would fire at once if a change of times did not claim it quietly.
        QVERIFY(f.store->setTimes(u"9:55,18:00"_s));
        // Fixed on purpose: nothing more may fire.
        QTest::qWait(20);
        QCOMPARE(f.fired.size(), 1);
        // Compares text with text, which works because local() gives a UTC value that prints with
        // a Z like the stored one.
        QCOMPARE(f.lastFired(), local(u"2025-03-29 09:55:00"_s).toString(Qt::ISODate));
        QCOMPARE(f.scheduler->armedFor(), local(u"2025-03-29 18:00:00"_s));
    }

    void nothingToWaitForArmsNoTimerUntilAReminderIsAdded()
    {
        QTemporaryDir dir;
        Fixture f(dir.path(), QString());
        f.add(u"a"_s, local(u"2025-03-29 07:00:00"_s));
        f.now = local(u"2025-03-29 10:00:00"_s);
        // The to-do has no time of its own and there are no daily times, so there is nothing to
        // arm for.
        f.scheduler->start();
        QCOMPARE(f.scheduler->armedFor(), std::nullopt);

        const QDateTime at = local(u"2025-03-29 11:00:00"_s);
        f.store->add(u"later"_s, false, at);
        QCOMPARE(f.scheduler->armedFor(), std::nullopt); // queued: after the change is applied
        QTRY_COMPARE(f.scheduler->armedFor(), at);
        QCOMPARE(f.fired.size(), 0);
    }

    void blockedFileNeverFires()
    {
        QTemporaryDir dir;
        // Creates a folder with the name of the to-do file, so the store cannot read it as a file
        // and reports itself blocked.
        QVERIFY(QDir().mkpath(dir.filePath(u"Ruk/todos.json"_s)));
        Fixture f(dir.path(), u"9:00"_s);
        QVERIFY(f.store->blocked());
        const QDateTime nine = local(u"2025-03-29 09:00:00"_s);
        // A minute past 9:00, so a working scheduler would find something due at once.
        f.now = nine.addSecs(60);
        f.scheduler->start();
        // The list still changes in memory; the times, the system and the list all stay unheard.
        f.add(u"own"_s, nine.addSecs(-3600), nine);
        f.add(u"daily"_s, nine.addSecs(-3600));
        QVERIFY(f.store->setTimes(u"9:00,9:30"_s));
        emit f.events->woke();
        emit f.events->clockChanged();
        // Fixed on purpose: nothing more may fire.
        QTest::qWait(50);
        QCOMPARE(f.fired.size(), 0);
        QCOMPARE(f.scheduler->armedFor(), std::nullopt);
        // Not even a claim is written, so the 9:00 slot is not used up while the store is blocked.
        QVERIFY(!f.settings.contains(u"lastFiredSlot"_s));
    }

    void systemEventsRefreshFromTheMainLoop_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("clock moved forward past 9:00") << u"clock"_s;
        QTest::newRow("woke after 9:00") << u"wake"_s;
    }

    void systemEventsRefreshFromTheMainLoop()
    {
        QFETCH(QString, event);
        QTemporaryDir dir;
        Fixture f(dir.path(), u"9:00"_s);
        f.add(u"a"_s, local(u"2025-03-29 07:00:00"_s));
        f.now = local(u"2025-03-29 08:00:00"_s);
        f.scheduler->start();
        QCOMPARE(f.scheduler->armedFor(), local(u"2025-03-29 09:00:00"_s));

        // 9:00 is two and a half hours past, still within the grace. Moving now alone does
        // nothing; the scheduler learns of it by the signal.
        f.now = local(u"2025-03-29 11:30:00"_s);
        if (event == u"clock")
            emit f.events->clockChanged();
        else
            emit f.events->woke();
        // The signal only queues the refresh. Nothing has fired when emit returns; the event loop
        // run by the next line does the work.
        QCOMPARE(f.fired.size(), 0);
        QTRY_COMPARE(f.firedTexts(), oneCall({u"a"_s}));
        QCOMPARE(f.scheduler->armedFor(), local(u"2025-03-30 09:00:00"_s));
    }

    void timeZoneChangeRearmsInTheNewZone()
    {
        // Built by hand instead of with Fixture, because the system events need a link to watch,
        // and Fixture gives them none.
        QTemporaryDir dir;
        const QString etc = dir.filePath(u"etc"_s);
        const QString localtime = etc + u"/localtime"_s;
        QVERIFY(QDir().mkpath(etc));
        QVERIFY(QFile::link(u"/usr/share/zoneinfo/Europe/Berlin"_s, localtime));
        QSettings settings(dir.filePath(u"settings.ini"_s), QSettings::IniFormat);
        settings.setValue(u"timesText"_s, u"9:00"_s);
        const QDateTime now = utc(u"2025-03-29T06:00:00Z"_s); // 7:00 in Berlin, 15:00 in Seoul
        StoreParts parts;
        // The clock stands still, so a change in the armed time can come only from the zone.
        parts.clock = [now] { return now; };
        Store store(dir.path(), &settings, parts);
        Scheduler scheduler(store, std::make_unique<ManualTimer>(),
                            SystemEvents::create({etc, {localtime}, false}));
        scheduler.start();
        QCOMPARE(scheduler.armedFor(), utc(u"2025-03-29T08:00:00Z"_s));

        // The process zone changes first, so that it is already in force when the replaced link
        // sets off the refresh.
        setZone("Asia/Seoul");
        // QFile::link does not overwrite an existing entry, so the old link has to go first.
        QVERIFY(QFile::remove(localtime));
        QVERIFY(QFile::link(u"/usr/share/zoneinfo/Asia/Seoul"_s, localtime));
        QTRY_COMPARE(scheduler.armedFor(), utc(u"2025-03-30T00:00:00Z"_s));
        // Today's 9:00 in Seoul was six hours ago: claimed, quiet.
        QCOMPARE(settings.value(u"lastFiredSlot"_s).toString(), u"2025-03-29T00:00:00Z"_s);
    }

    void realTimerFiresAReminderASecondAhead()
    {
        QTemporaryDir dir;
        // The real timer is passed in, so f.timer is null here and the event loop has to bring the
        // reminder.
        Fixture f(dir.path(), QString(), WallClockTimer::create());
        f.realClock = true;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Drops the fraction of the second and adds two, so the reminder is between one and two
        // seconds ahead: from 10.7 to 12 is 1.3.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() + 2, Qt::UTC);
        const QUuid id = f.add(u"soon"_s, now, at);
        f.scheduler->start();
        QCOMPARE(f.scheduler->armedFor(), at);
        QTRY_COMPARE_WITH_TIMEOUT(f.fired.size(), 1, 5000);
        // The timer may be late but must not be early.
        QVERIFY(QDateTime::currentDateTimeUtc() >= at);
        QCOMPARE(f.fired.first(), QSet<QUuid>{id});
        QCOMPARE(f.store->todo(id)->remindAt, std::nullopt);
        QCOMPARE(f.scheduler->armedFor(), std::nullopt);
    }

    void nextReminder_data()
    {
        QTest::addColumn<QString>("times");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("own"); // local
        QTest::addColumn<QString>("expected");
        const QString now = u"2025-03-29 10:00:00"_s;
        // The to-do with its own time does not count for the daily 9:00, so without another active
        // one its own time is all there is.
        QTest::newRow("no active to-dos: tomorrow's own reminder")
            << u"9:00"_s << false << u"2025-03-30 08:00:00"_s << u"2025-03-30 08:00:00"_s;
        QTest::newRow("no active to-dos, no own reminders")
            << u"9:00"_s << false << QString() << QString();
        QTest::newRow("active to-dos: the next daily time")
            << u"9:00,18:00"_s << true << u"2025-03-30 08:00:00"_s << u"2025-03-29 18:00:00"_s;
        QTest::newRow("an earlier own reminder wins")
            << u"9:00,18:00"_s << true << u"2025-03-29 12:00:00"_s << u"2025-03-29 12:00:00"_s;
        // An overdue reminder is returned with its past time, not skipped for the 18:00 to come.
        QTest::newRow("an own reminder in the past still counts")
            << u"18:00"_s << true << u"2025-03-29 08:00:00"_s << u"2025-03-29 08:00:00"_s;
        QTest::newRow("only past times today: tomorrow")
            << u"9:00"_s << true << QString() << u"2025-03-30 09:00:00"_s;
        QTest::newRow("active to-dos, no times") << QString() << true << QString() << QString();
    }

    void nextReminder()
    {
        QFETCH(QString, times);
        QFETCH(bool, active);
        QFETCH(QString, own);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        Fixture f(dir.path(), times);
        const QDateTime created = local(u"2025-03-28 10:00:00"_s);
        if (active)
            f.add(u"active"_s, created);
        if (!own.isEmpty())
            f.add(u"own"_s, created, local(own));
        // This one would be due at 10:30, before the 18:00 that one row expects, so counting a
        // done to-do would show.
        f.add(u"done"_s, created, local(u"2025-03-29 10:30:00"_s));
        // add puts new to-dos at the front, so the first is the one just added; toggle marks it
        // done.
        f.store->toggle(f.store->todos().first().id);
        // The moment is passed in, so this test neither sets now nor starts the scheduler.
        QCOMPARE(f.store->nextReminder(local(u"2025-03-29 10:00:00"_s)),
                 expected.isEmpty() ? std::nullopt : std::optional(local(expected)));
    }
};

// Runs without a GUI but with a core application, whose event loop the queued refreshes and the
// real timer depend on.
QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_Scheduler.moc"
