/*
 * Drives QuitGuard with a real Store on temporary files and a FakeDesktop that records questions
 * and gives a preset answer. mayQuit() finishes or retries saves and asks only if changes are
 * still unsaved; saveBeforeExit() cannot ask, so it saves what it can and otherwise leaves a
 * rescue copy. The tests break saving at a chosen moment, call the guard, then compare the store
 * with what is on disk. To-dos are listed newest first, and the comparisons depend on that order.
 */
#include "FakeDesktop.h"
#include "LockHolder.h"
#include "StoreFixture.h"
#include "app/QuitGuard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The texts of the to-do file as a later start reads them.
QStringList onDisk(const StoreFixture& f)
{
    // Reads the file itself rather than asking the Store, so a change held only in memory does not
    // show up. A missing or unreadable file gives an empty list.
    QStringList texts;
    for (const QJsonValue& todo : QJsonDocument::fromJson(f.fileText()).array())
        texts.append(todo[u"text"_s].toString());
    return texts;
}

} // namespace

class TestQuitGuard : public QObject {
    Q_OBJECT
private slots:
    void mayQuit_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("retryWorks");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<bool>("asks");

        QTest::newRow("everything saved") << false << false << false << true << false;
        // The preset answer is false here, so quitting can be allowed only because the retry
        // worked, not because somebody agreed to it.
        QTest::newRow("the retry saves") << true << true << false << true << false;
        QTest::newRow("still failing, user cancels") << true << false << false << false << true;
        QTest::newRow("still failing, user quits anyway") << true << false << true << true << true;
    }

    void mayQuit()
    {
        QFETCH(bool, saveFails);
        QFETCH(bool, retryWorks);
        QFETCH(bool, answer);
        QFETCH(bool, quits);
        QFETCH(bool, asks);

        StoreFixture f;
        Store& store = f.open();
        // Saved while saving still works, so the second to-do is the one change at risk.
        store.add(u"처음"_s, false, std::nullopt);
        if (saveFails) {
            f.breakSaving();
            store.add(u"두 번째"_s, false, std::nullopt);
            QVERIFY(store.saveFailed());
            // Repairing the folder does not save anything yet: the store still has its failed
            // change when mayQuit() is called, and the retry has to come from there.
            if (retryWorks)
                f.repairSaving();
        }
        FakeDesktop desktop;
        desktop.answer = answer;

        QCOMPARE(QuitGuard::mayQuit(store, desktop), quits);
        QCOMPARE(desktop.asked.size(), asks ? 1 : 0);
        if (asks) {
            const Question& question = desktop.asked.first();
            QCOMPARE(question.text, u"저장하지 못한 변경 사항이 있습니다."_s);
            QCOMPARE(question.informativeText,
                     u"지금 종료하면 마지막 저장 이후에 바꾼 할 일과 예약이 사라집니다."_s);
            QCOMPARE(question.acceptText, u"저장하지 않고 종료"_s);
            QCOMPARE(question.rejectText, u"취소"_s);
            // "취소" is the default: Return must not throw the changes away.
            QVERIFY(question.destructive);
            QVERIFY(store.saveFailed());
        } else {
            // Permission to quit without a question is only right if the file now holds the same
            // to-dos as the store.
            QVERIFY(!store.saveFailed());
            QCOMPARE(onDisk(f), textsOf(store));
        }
    }

    // In the app every change is saved in the background: one still waiting for another
    // program's lock is no saved change, and one under way is waited for.
    void backgroundSavesAreFinishedFirst_data()
    {
        QTest::addColumn<bool>("lockHeld");
        QTest::newRow("a save under way") << false;
        QTest::newRow("another program holds the lock") << true;
    }
    void backgroundSavesAreFinishedFirst()
    {
        QFETCH(bool, lockHeld);
        StoreFixture f;
        StoreParts parts;
        parts.saveInBackground = true;
        Store& store = f.open(parts);
        store.add(u"처음"_s, false, std::nullopt);
        // Gets the first to-do onto the disk before the lock is taken, so that the lock can hold
        // back the second one only.
        store.finishSaves();
        // Being optional, the holder can be created in one row and skipped in the other, and it
        // keeps the lock until the test function ends.
        std::optional<LockHolder> holder;
        if (lockHeld)
            holder.emplace(f.dataDir());
        store.add(u"두 번째"_s, false, std::nullopt);
        FakeDesktop desktop;
        // With the user declining, a true result can only mean that the background save was
        // finished in time.
        desktop.answer = false;

        QCOMPARE(QuitGuard::mayQuit(store, desktop), !lockHeld);
        QCOMPARE(desktop.asked.size(), lockHeld ? 1 : 0);
        QCOMPARE(store.saveFailed(), lockHeld);
        QCOMPARE(onDisk(f), lockHeld ? QStringList{u"처음"_s} : textsOf(store));
    }

    void exitWithoutAnswerSavesWhatItCan()
    {
        StoreFixture f;
        Store& store = f.open();
        store.add(u"처음"_s, false, std::nullopt);
        f.breakSaving();
        store.add(u"두 번째"_s, false, std::nullopt);
        // The disk works again but the store has not retried, so saveBeforeExit() must try once
        // more instead of giving up on the earlier failure.
        f.repairSaving();
        QuitGuard::saveBeforeExit(store);
        QCOMPARE(onDisk(f), (QStringList{u"두 번째"_s, u"처음"_s}));
    }

    void exitWhileSavesFailLeavesARescueCopy_data()
    {
        QTest::addColumn<bool>("settingsFolderWorks");
        QTest::addColumn<bool>("runtimeFolderWorks");
        QTest::newRow("beside the settings") << true << true;
        QTest::newRow("in the runtime folder") << false << true;
        QTest::newRow("nowhere") << false << false;
    }
    void exitWhileSavesFailLeavesARescueCopy()
    {
        QFETCH(bool, settingsFolderWorks);
        QFETCH(bool, runtimeFolderWorks);
        // The settings get a subfolder of their own so that it can be blocked apart from the data
        // and runtime folders.
        StoreFixture f(u"config/Ruk.ini"_s);
        const QString config = f.tmp.filePath(u"config"_s);
        const QString runtime = f.tmp.filePath(u"runtime/ramong"_s);
        const StoreParts parts{nullptr, {}, {}, runtime};
        Store& store = f.open(parts);
        store.add(u"처음"_s, false, std::nullopt);
        const QString data = f.dataDir();
        // Puts a plain file where the folder was, so nothing can be created below that path. What
        // the folder held is deleted too, which is why both to-dos must later come from the copy.
        const auto block = [](const QString& path) {
            QDir(path).removeRecursively();
            QFile blocker(path);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        };
        block(data);
        store.add(u"두 번째"_s, false, std::nullopt);
        QVERIFY(store.saveFailed());
        if (!settingsFolderWorks)
            block(config);
        // Blocks the parent of the runtime folder, so the folder itself cannot be created either.
        if (!runtimeFolderWorks)
            block(f.tmp.filePath(u"runtime"_s));

        // The settings folder comes first; the runtime folder is expected only when the settings
        // folder is blocked.
        const QString where = settingsFolderWorks ? config : runtime;
        // Must be set up before the call that warns. It also works as a check, since Qt Test fails
        // the test if the expected message never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(runtimeFolderWorks
                                                    ? u"could not be saved to .* a copy was "
                                                      u"written to "_s +
                                                          where + u"/todos\\.rescue-"_s
                                                    : u"could not be saved to .*last successful "
                                                      u"save"_s));
        QuitGuard::saveBeforeExit(store);
        // A rescue copy does not count as a save: the store goes on reporting the failure.
        QVERIFY(store.saveFailed());
        // Closes the first store before the next one opens the same folders, as a real restart
        // would.
        f.store.reset();
        if (!runtimeFolderWorks)
            return;

        // The next start, with room again, offers the copy; taken, it is merged and goes.
        QFile::remove(data);
        if (!settingsFolderWorks)
            QFile::remove(config);
        Store& next = f.open(parts);
        QVERIFY(next.todos().isEmpty());
        const QStringList copies = next.rescueCopies();
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first().startsWith(where));
        // The copy holds personal to-dos and may lie outside the data folder, so neither group nor
        // others may read it.
        QCOMPARE(QFile::permissions(copies.first()) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QVERIFY(next.takeRescueCopy(copies.first()));
        QCOMPARE(textsOf(next), (QStringList{u"두 번째"_s, u"처음"_s}));
        QVERIFY(!next.saveFailed());
        QVERIFY(next.rescueCopies().isEmpty());
    }

private:
    static QStringList textsOf(const Store& store)
    {
        QStringList texts;
        for (const Todo& todo : store.todos())
            texts.append(todo.text);
        return texts;
    }
};

// Questions go to FakeDesktop instead of real dialogs, so the tests need no GUI application.
QTEST_GUILESS_MAIN(TestQuitGuard)
#include "tst_QuitGuard.moc"
