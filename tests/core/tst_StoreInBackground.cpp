// The store as the app runs it: every change is written by the save thread, so a click never
// waits for the disk or for another writer's lock.
#include "LockHolder.h"
#include "MakeTodo.h"
#include "StoreFixture.h"
#include "core/todos/TodoCommands.h"
#include "core/todos/TodoFile.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList textsOf(const QList<Todo>& todos)
{
    QStringList texts;
    for (const Todo& t : todos)
        texts.append(t.text);
    return texts;
}

struct Fixture : StoreFixture {
    // The store's clock, on a whole second as the file keeps it.
    QDateTime now = QDateTime(QDate(2025, 3, 29), QTime(9, 0), Qt::UTC);

    // The file as it is now, read without waiting for its lock.
    QList<Todo> onDisk() const { return TodoFile::readTodos(todoFile()).value_or(QList<Todo>()); }

    Store& open()
    {
        StoreParts parts;
        parts.clock = [this] { return now; };
        parts.saveInBackground = true;
        return StoreFixture::open(parts);
    }
};

} // namespace

class TestStoreInBackground : public QObject {
    Q_OBJECT
private slots:
    // The guide is asked for only once its to-do is on disk, as with a save on the spot; a run
    // of changes ends with the file holding the last of them.
    void changesReachTheDiskAndGuidesFollowThem()
    {
        Fixture f;
        f.chooseProvider(u"claude"_s);
        Store& store = f.open();
        QList<QStringList> onDiskAtRequest;
        connect(&store, &Store::guideRequested,
                [&] { onDiskAtRequest.append(textsOf(f.onDisk())); });

        store.add(u"보고서 쓰기"_s, true, std::nullopt);
        QVERIFY(onDiskAtRequest.isEmpty()); // still being written
        QTRY_COMPARE(onDiskAtRequest, (QList<QStringList>{{u"보고서 쓰기"_s}}));

        const QUuid id = store.todos().first().id;
        for (int i = 0; i < 5; ++i)
            store.toggle(id);
        store.add(u"메일 보내기"_s, false, std::nullopt);
        store.finishSaves();
        QCOMPARE(f.onDisk(), store.todos());
        QVERIFY(store.todos().at(1).done);
        QVERIFY(!store.saveFailed());
    }

    // A failed write is told when it is known, and what it carried stays unsaved: another
    // program's change merged later is written together with it.
    void aFailedWriteKeepsItsChangesForTheNextSave()
    {
        Fixture f;
        const QList<Todo> start{makeTodo(u"첫째"_s)};
        f.writeTodos(start);
        Store& store = f.open();
        QSignalSpy failedChanged(&store, &Store::saveFailedChanged);

        f.breakSaving();
        store.add(u"여기서 쓴 할 일"_s, false, std::nullopt);
        QVERIFY(!store.saveFailed()); // not known yet
        QTRY_VERIFY(store.saveFailed());
        QCOMPARE(failedChanged.count(), 1);

        f.repairSaving();
        QList<Todo> theirs = start;
        theirs.append(makeTodo(u"동기화로 온 할 일"_s));
        f.writeTodos(theirs);
        store.takeOutsideChanges();
        store.finishSaves();
        QVERIFY(!store.saveFailed());
        QCOMPARE(textsOf(f.onDisk()),
                 (QStringList{u"여기서 쓴 할 일"_s, u"첫째"_s, u"동기화로 온 할 일"_s}));
        QCOMPARE(f.onDisk(), store.todos());
    }

    // Another process holding todos.lock: the change returns at once, unsaved and unsaid, and
    // goes in as soon as the lock is free; held past the wait, it fails as a waiting save did,
    // and the next change writes both.
    void anotherProcesssLockNeitherBlocksNorLosesTheChange_data()
    {
        QTest::addColumn<bool>("heldPastTheWait");
        QTest::newRow("let go soon") << false;
        QTest::newRow("held past the wait") << true;
    }
    void anotherProcesssLockNeitherBlocksNorLosesTheChange()
    {
        QFETCH(bool, heldPastTheWait);
        Fixture f;
        const QList<Todo> start{makeTodo(u"첫째"_s)};
        f.writeTodos(start);
        Store& store = f.open();
        LockHolder holder(f.dataDir());
        QVERIFY(holder.holds());

        store.add(u"여기서 쓴 할 일"_s, false, std::nullopt);
        // A save that waited for the lock would only return after the wait, failed.
        QVERIFY(!store.saveFailed());
        QVERIFY(!store.saveProblem());
        QCOMPARE(f.onDisk(), start);

        if (heldPastTheWait) {
            QTRY_VERIFY_WITH_TIMEOUT(store.saveFailed(), 10000);
            QVERIFY2(store.saveProblem() && store.saveProblem()->contains(u"todos.lock"_s),
                     qPrintable(store.saveProblem().value_or(QString())));
            QCOMPARE(f.onDisk(), start);
            holder.end();
            store.add(u"그다음 할 일"_s, false, std::nullopt);
        } else {
            QTest::qWait(200);
            QCOMPARE(f.onDisk(), start); // nothing written past the lock
            holder.end();
        }
        QTRY_COMPARE(f.onDisk(), store.todos());
        // The file is written before the store hears that its save went through.
        QTRY_VERIFY(!store.saveFailed());
        QCOMPARE(store.todos().size(), heldPastTheWait ? 3 : 2);
    }

    // `ramong --add` handed to the running app: its answer says what became of the save.
    void aHandedOffAddAnswersAfterItsSave_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::newRow("saved") << true;
        QTest::newRow("the disk refuses it") << false;
    }
    void aHandedOffAddAnswersAfterItsSave()
    {
        QFETCH(bool, saving);
        Fixture f;
        Store& store = f.open();
        if (!saving)
            f.breakSaving();
        const TodoCommands::Answer answer =
            TodoCommands::answer(store, {u"--add"_s, u"우유 사기"_s});
        QCOMPARE(answer.status, saving ? 0 : 1);
        QVERIFY2(
            answer.lines.join(u'\n').contains(saving ? u"추가했어요"_s : u"저장하지 못했어요"_s),
            qPrintable(answer.lines.join(u'\n')));
        if (saving)
            QCOMPARE(textsOf(f.onDisk()), QStringList{u"우유 사기"_s});
    }

    // A quit (the quit guard, the store's end) waits for what is under way or still due.
    void finishingWaitsForEveryDueSave()
    {
        Fixture f;
        Store& store = f.open();
        {
            LockHolder holder(f.dataDir());
            store.add(u"잠긴 동안 쓴 할 일"_s, false, std::nullopt);
        }
        store.add(u"마지막 할 일"_s, false, std::nullopt);
        const QList<Todo> last = store.todos();
        f.store.reset();
        QCOMPARE(f.onDisk(), last);
    }
};

QTEST_GUILESS_MAIN(TestStoreInBackground)
#include "tst_StoreInBackground.moc"
