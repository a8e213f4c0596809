/*
 * Exercises planSync, which takes the to-dos here, the entries on the server and the state of the
 * last agreed round, and returns the new list with the uploads and removals to send. Nothing is
 * sent: each test builds the three inputs from small helpers and inspects the plan. The helpers
 * write real iCalendar resources through VTodo, so that reading and writing take part in each
 * case. The settled entries of a plan are what the next round compares with, and the last test
 * checks that such a state survives being encoded and decoded.
 */
#include "core/sync/SyncPlan.h"
#include "core/sync/SyncState.h"
#include "core/sync/VTodo.h"

#include <QTest>

namespace {

// A fixed moment, so that plans and written time stamps do not depend on the clock.
const QDateTime now = QDateTime(QDate(2026, 1, 2), QTime(3, 0), Qt::UTC);

// The number is both the last digit of the id and the hour of creation: 3 gives an id ending in 3,
// created at 03:00, so a higher number is a newer to-do. It has to be a single digit, since a
// longer one makes the UUID text invalid and the id null.
Todo todo(const char* text, int n)
{
    Todo t;
    t.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(n));
    t.text = QString::fromUtf8(text);
    t.createdAt = QDateTime(QDate(2025, 3, 1), QTime(n, 0), Qt::UTC);
    return t;
}

QString uid(const Todo& t)
{
    return SyncIds::uidForId(t.id);
}

// Gives the entry a to-do has after an upload one day before now. The extra bytes go in just
// before END:VTODO and have to end with CR LF, or they would run into that line.
SyncEntry onServer(const Todo& t, const QString& etag, const QByteArray& extra = {})
{
    QByteArray resource = VTodo::write(syncItemFromTodo(t, uid(t)), {}, now.addDays(-1));
    if (!extra.isEmpty())
        resource.replace("END:VTODO", extra + "END:VTODO");
    return {QStringLiteral("/c/") + uid(t) + QStringLiteral(".ics"), etag, resource};
}

// The state after a round in which both sides agreed on these.
SyncState agreed(const QList<SyncEntry>& entries)
{
    SyncState state;
    state.collection = QStringLiteral("http://127.0.0.1/c/");
    // Entries are keyed by the UID read back from the resource, not by the href. The result is
    // used unchecked, so only readable resources may be passed in.
    for (const SyncEntry& e : entries)
        state.entries.insert(VTodo::read(e.resource)->item.uid, e);
    return state;
}

// The server's listing has the same shape as the state's entries, a map from uid to entry, so one
// helper builds both.
QMap<QString, SyncEntry> remote(const QList<SyncEntry>& entries)
{
    return agreed(entries).entries;
}

// Keeps the order of the list, which several tests check along with the texts.
QStringList texts(const QList<Todo>& todos)
{
    QStringList list;
    for (const Todo& t : todos)
        list.append(t.text);
    return list;
}

} // namespace

class TestSyncPlan : public QObject {
    Q_OBJECT

private slots:
    void firstSyncUploadsEverything()
    {
        const Todo a = todo("가", 1), b = todo("나", 2);
        // No server entries and no earlier state: both to-dos are new here.
        const SyncPlan plan = planSync({{a, b}, now, {}, {}, now});
        QCOMPARE(plan.puts.size(), 2);
        for (const SyncPlan::Put& put : plan.puts) {
            // A put without href and ETag creates a resource; there is nothing on the server yet
            // that it could overwrite.
            QVERIFY(put.href.isEmpty() && put.ifMatch.isEmpty());
            QVERIFY(VTodo::read(put.body));
        }
        QVERIFY(!plan.todosChanged && plan.removes.isEmpty() && !plan.serverWasEmptied);
    }

    void newOnTheServerComesHereNewestFirst()
    {
        const Todo mine = todo("내 것", 1);
        const SyncEntry e1 = onServer(mine, QStringLiteral("1"));
        const SyncEntry older = onServer(todo("폰에서 먼저", 2), QStringLiteral("2"));
        const SyncEntry newer = onServer(todo("폰에서 나중", 3), QStringLiteral("3"));
        // Only the first entry is also in the agreed state. The other two are known to the server
        // alone and so count as new there, not as deleted here.
        const SyncPlan plan =
            planSync({{mine}, now, remote({e1, older, newer}), agreed({e1}), now});
        // Creation hours 3 and 2 come first, newest in front, then the to-do that was already in
        // the list.
        QCOMPARE(texts(plan.todos),
                 (QStringList{QStringLiteral("폰에서 나중"), QStringLiteral("폰에서 먼저"),
                              QStringLiteral("내 것")}));
        QVERIFY(plan.puts.isEmpty() && plan.removes.isEmpty());
        // Settled entries cover the untouched to-do as well as the two new ones; one left out
        // would look new in the next round.
        QCOMPARE(plan.settled.size(), 3);
    }

    void deletionsTravelWithTheirETag()
    {
        const Todo a = todo("가", 1), b = todo("나", 2), c = todo("다", 3);
        const SyncEntry ea = onServer(a, QStringLiteral("ea")),
                        eb = onServer(b, QStringLiteral("eb")),
                        ec = onServer(c, QStringLiteral("ec"));
        // Deleted here: b. Deleted on the server: c.
        const SyncPlan plan = planSync({{a, c}, now, remote({ea, eb}), agreed({ea, eb, ec}), now});
        // Only b needs a request. It is in the state and on the server but no longer in the list,
        // while c is already gone from the server and just leaves the list.
        QCOMPARE(plan.removes.size(), 1);
        QCOMPARE(plan.removes[0].href, eb.href);
        // The ETag makes the removal conditional, so that the server can refuse it if the to-do
        // was changed there in the meantime.
        QCOMPARE(plan.removes[0].ifMatch, QStringLiteral("eb"));
        QCOMPARE(texts(plan.todos), QStringList{QStringLiteral("가")});
        QVERIFY(plan.puts.isEmpty() && !plan.serverWasEmptied);
    }

    // A reset or emptied server is not "everything was deleted elsewhere".
    void emptiedServerGetsEverythingAgain()
    {
        const Todo a = todo("가", 1), b = todo("나", 2);
        const SyncState state =
            agreed({onServer(a, QStringLiteral("1")), onServer(b, QStringLiteral("2"))});
        // Taken one by one, both to-dos would be unchanged here and deleted there, and the list
        // would end up empty. The first sync also meets an empty server, but with an empty state,
        // and does not set the flag.
        const SyncPlan plan = planSync({{a, b}, now, {}, state, now});
        QVERIFY(plan.serverWasEmptied);
        QCOMPARE(plan.todos, (QList<Todo>{a, b}));
        QCOMPARE(plan.puts.size(), 2);
        QCOMPARE(plan.notices.size(), 1);
    }

    // Two texts: ours stays, theirs becomes a to-do here and there; the same round again
    // after a crash (the copy already in the list, or already on the server) adds no other.
    void textConflictKeepsBothOnce()
    {
        // Three different texts are needed for a conflict: the agreed one, the phone's under a new
        // ETag, and the one typed here.
        Todo a = todo("원래", 1);
        const SyncEntry base = onServer(a, QStringLiteral("1"));
        Todo theirs = a;
        theirs.text = QStringLiteral("폰에서 고침");
        SyncEntry changed = onServer(theirs, QStringLiteral("2"));
        a.text = QStringLiteral("여기서 고침");
        const SyncInput input{{a}, now, remote({changed}), agreed({base}), now};
        const SyncPlan plan = planSync(input);
        // The copy with the server's text goes in front of the to-do that keeps ours.
        QCOMPARE(texts(plan.todos),
                 (QStringList{QStringLiteral("폰에서 고침"), QStringLiteral("여기서 고침")}));
        // One put replaces the server's text with ours, the other uploads the copy.
        QCOMPARE(plan.puts.size(), 2);
        QCOMPARE(plan.notices.size(), 1);

        SyncInput again = input;
        // Only the list has moved on; server and state are as before, as if the round had stopped
        // before its uploads. The conflict is found again, and the copy has to be recognized as
        // the one already in the list.
        again.todos = plan.todos;
        const SyncPlan second = planSync(again);
        QCOMPARE(texts(second.todos), texts(plan.todos));
        QCOMPARE(second.puts.size(), 2); // the same two writes, not a third to-do
    }

    // Another app's properties survive an edit here.
    void localEditKeepsTheServersOwnProperties()
    {
        Todo a = todo("원래", 1);
        a.repeat = QStringLiteral("FREQ=DAILY");
        // The same entry serves as the server's and as the agreed one, so the text set below is
        // the only change.
        const SyncEntry base = onServer(a, QStringLiteral("1"), "X-OTHER:keep\r\n");
        a.text = QStringLiteral("고침");
        const SyncPlan plan = planSync({{a}, now, remote({base}), agreed({base}), now});
        QCOMPARE(plan.puts.size(), 1);
        // The put carries the ETag of the version it was built from.
        QCOMPARE(plan.puts[0].ifMatch, QStringLiteral("1"));
        // The rule was not edited, so it has to be in the upload as before, next to the foreign
        // property.
        QVERIFY(plan.puts[0].body.contains("RRULE:FREQ=DAILY\r\n"));
        QVERIFY(plan.puts[0].body.contains("X-OTHER:keep\r\n"));
        QCOMPARE(VTodo::read(plan.puts[0].body)->item.text, QStringLiteral("고침"));
    }

    // The repeat rule travels both ways; another spelling of the same rule, or a rule libical
    // cannot read (the file keeps it as written), is no change.
    void repeatRules_data()
    {
        QTest::addColumn<QString>("here");
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("sent"); // the RRULE line a PUT carries; "-" none; empty: no PUT
        QTest::addColumn<QString>("kept"); // the to-do's repeat afterwards
        // The agreed rule is weekly on Monday in each row, so a side that holds exactly that one
        // has not changed.
        QTest::newRow("changed here") << "FREQ=DAILY"
                                      << "FREQ=WEEKLY;BYDAY=MO"
                                      << "RRULE:FREQ=DAILY"
                                      << "FREQ=DAILY";
        // A change from the server is taken over and needs no upload.
        QTest::newRow("changed there") << "FREQ=WEEKLY;BYDAY=MO"
                                       << "FREQ=MONTHLY"
                                       << ""
                                       << "FREQ=MONTHLY";
        QTest::newRow("removed here") << ""
                                      << "FREQ=WEEKLY;BYDAY=MO"
                                      << "-"
                                      << "";
        // The same two parts in another order. Treating this as a change would upload the to-do
        // for nothing; the spelling used here stays.
        QTest::newRow("another spelling") << "BYDAY=MO;FREQ=WEEKLY"
                                          << "FREQ=WEEKLY;BYDAY=MO"
                                          << ""
                                          << "BYDAY=MO;FREQ=WEEKLY";
        QTest::newRow("unreadable here") << "FREQ=SOMETIMES"
                                         << "FREQ=WEEKLY;BYDAY=MO"
                                         << ""
                                         << "FREQ=SOMETIMES";
    }
    void repeatRules()
    {
        QFETCH(QString, here);
        QFETCH(QString, there);
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        Todo a = todo("반복", 1);
        a.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=MO");
        const SyncEntry base = onServer(a, QStringLiteral("1"));
        Todo theirs = a;
        theirs.repeat = there;
        // If the server's rule is the agreed one, the entry is reused with its ETag and the server
        // looks untouched. Otherwise the new resource gets ETag 2.
        const SyncEntry remoteNow =
            there == a.repeat ? base : onServer(theirs, QStringLiteral("2"));
        // No rule is an unset optional, not an empty string.
        a.repeat = here.isEmpty() ? std::nullopt : std::optional<QString>(here);
        const SyncPlan plan = planSync({{a}, now, remote({remoteNow}), agreed({base}), now});
        QCOMPARE(plan.todos.first().repeat.value_or(QString()), kept);
        if (sent.isEmpty()) {
            QVERIFY(plan.puts.isEmpty());
        } else {
            QCOMPARE(plan.puts.size(), 1);
            // With "-" the upload is expected but without any RRULE line; that is how a removed
            // rule reaches the server.
            QCOMPARE(plan.puts[0].body.contains("RRULE"), sent != u"-");
            if (sent != u"-")
                QVERIFY(plan.puts[0].body.contains(sent.toUtf8() + "\r\n"));
        }
    }

    void unreadableResourceChangesNothing()
    {
        const Todo a = todo("가", 1);
        // The new ETag says the resource has changed, but its content cannot be read.
        SyncEntry broken = onServer(a, QStringLiteral("2"));
        broken.resource = "garbage";
        const SyncEntry base = onServer(a, QStringLiteral("1"));
        // Built by hand because the helper takes its keys from the resource, which is unreadable
        // here.
        QMap<QString, SyncEntry> server{{uid(a), broken}};
        server.insert(QStringLiteral("other"), onServer(todo("나", 2), QStringLiteral("3")));
        const SyncPlan plan = planSync({{a}, now, server, agreed({base}), now});
        QVERIFY(plan.todos.contains(a));
        QVERIFY(plan.removes.isEmpty());
        // Other to-dos may be uploaded in this round, but not this one: a put would overwrite
        // content that nobody has read.
        for (const auto& put : plan.puts)
            QVERIFY(put.uid != uid(a));
        // The old entry with ETag 1 stays settled. The server's ETag 2 still differs from it, so
        // the change is not taken as dealt with.
        QCOMPARE(plan.settled.value(uid(a)), base);
    }

    void stateSurvivesItsFile()
    {
        SyncState state = agreed({onServer(todo("가", 1), QStringLiteral("\"1\""))});
        state.syncToken = QStringLiteral("http://x/sync/3");
        // The first round trip leaves the optional parts unset, the second fills them in, so both
        // forms have to decode to an equal state.
        QCOMPARE(SyncState::decode(state.encode()), state);
        state.others.insert(QStringLiteral("/cal/event 1.ics"), QStringLiteral("\"e1\""));
        state.withoutSyncCollectionSince = QDateTime(QDate(2026, 12, 30), QTime(21, 0), Qt::UTC);
        QCOMPARE(SyncState::decode(state.encode()), state);
        // Valid JSON that is no state has to be refused. Read as an empty state, it would make
        // every to-do look new on both sides.
        QVERIFY(!SyncState::decode("{}"));
        QVERIFY(!SyncState::decode("not json"));
    }
};

QTEST_GUILESS_MAIN(TestSyncPlan)
#include "tst_SyncPlan.moc"
