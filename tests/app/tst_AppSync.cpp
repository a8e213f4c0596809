// The app's side of sync with a stand-in for ramong-sync that speaks its command line: what
// runs when, what reaches the store and the status, and that nothing runs without an account.
#include "TemporaryHome.h"
#include "app/AppSync.h"
#include "core/todos/Store.h"
#include "core/todos/TodoJson.h"
#include "platform/ProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString standIn = QStringLiteral(RUK_SOURCE_DIR "/tests/app/sync_standin.sh");

const QString statusJson =
    uR"({"connected":true,"server":"http://127.0.0.1:5232/","user":"alice","list":"라몽",)"
    uR"("lastSync":"2026-03-02T08:55:00Z","ok":true,"message":"동기화했어요"})"_s;

// A real store and a real launcher on a home of the test's own, and the app's sync on them.
struct Fixture {
    TemporaryHome home;
    QSettings settings{home.filePath(u"Ruk.ini"_s), QSettings::IniFormat};
    Store store{home.path(), &settings};
    std::unique_ptr<ProcessLauncher> launcher = ProcessLauncher::create();
    SyncStatus status;
    AppSync sync{*launcher, store, status, standIn};

    Fixture()
    {
        QDir().mkpath(store.dir());
        answer(u"status"_s, statusJson);
    }
    ~Fixture() { launcher->endRunning(); }

    void answer(const QString& command, const QString& lines, int exitCode = 0) const
    {
        write(u"answer-"_s + command, lines.toUtf8() + '\n');
        write(u"exit-"_s + command, QByteArray::number(exitCode));
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(store.dir() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList calls() const
    {
        QFile file(store.dir() + u"/calls"_s);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    int count(const QString& command) const { return int(calls().count(command)); }
    QStringList passwordsSeen() const
    {
        QFile file(store.dir() + u"/password-seen"_s);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Started with an account the helper connected in an earlier run; its first sync is done.
    bool connectedAndSynced()
    {
        write(u"sync-account.json"_s, "{}");
        sync.start();
        return QTest::qWaitFor([this] { return count(u"--sync"_s) == 1 && !status.running(); },
                               10000);
    }
};

} // namespace

class TestAppSync : public QObject {
    Q_OBJECT
private slots:
    void nothingRunsWithoutAnAccount()
    {
        Fixture f;
        f.sync.start();
        f.store.add(u"우유 사기"_s, false, std::nullopt);
        f.sync.popupOpened();
        f.sync.syncNow();
        f.sync.networkBack();
        QTest::qWait(4000); // past the settling of a change
        QVERIFY(!f.sync.scheduled());
        QCOMPARE(f.calls(), QStringList());
        QCOMPARE(f.status.connection(), SyncStatus::Connection::none);
    }

    // Connected from the command line while the app runs: the next popup notices.
    void anAccountConnectedElsewhereIsSeenWhenThePopupOpens()
    {
        Fixture f;
        f.answer(u"sync"_s, u"동기화했어요"_s);
        f.sync.start();
        QVERIFY(!f.sync.scheduled());
        f.write(u"sync-account.json"_s, "{}");
        f.sync.popupOpened();
        QVERIFY(f.sync.scheduled());
        QTRY_COMPARE(f.status.account().listName, u"라몽"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.count(u"--sync"_s), 1, 10000);
    }

    void connectPipesThePasswordAndStartsSyncing()
    {
        Fixture f;
        f.answer(u"connect"_s, u"‘라몽’ 목록에 연결했어요"_s);
        f.answer(u"sync"_s, u"동기화했어요"_s);
        f.sync.connectAccount(u"http://127.0.0.1:5232/"_s, u"alice"_s, u"s3cret 암호"_s);
        QCOMPARE(f.status.connection(), SyncStatus::Connection::connecting);
        QTRY_VERIFY_WITH_TIMEOUT(f.count(u"--sync"_s) == 1 && !f.status.running(), 10000);
        // The password went to standard input only, of the lists query and the connect.
        QCOMPARE(f.passwordsSeen(), (QStringList{u"s3cret 암호"_s, u"s3cret 암호"_s}));
        QCOMPARE(f.calls().mid(0, 2), (QStringList{u"--lists http://127.0.0.1:5232/ alice"_s,
                                                   u"--connect http://127.0.0.1:5232/ alice"_s}));
        QTRY_COMPARE(f.status.account().listName, u"라몽"_s);
        QVERIFY(f.status.connected());
        QVERIFY(f.status.lastSync().has_value());
        QVERIFY(f.status.problem().isEmpty());
    }

    void aFailedConnectShowsItsReasonAndSchedulesNothing()
    {
        Fixture f;
        f.answer(u"lists"_s, u"비밀번호가 맞지 않아요"_s, 1);
        f.sync.connectAccount(u"http://127.0.0.1:5232/"_s, u"alice"_s, u"wrong"_s);
        QTRY_COMPARE(f.status.connection(), SyncStatus::Connection::none);
        QCOMPARE(f.status.connectMessage(), u"비밀번호가 맞지 않아요"_s);
        QVERIFY(f.status.connectFailed());
        QVERIFY(!f.sync.scheduled());
        QCOMPARE(f.calls(), QStringList{u"--lists http://127.0.0.1:5232/ alice"_s});
    }

    // The only list is taken as it is; of several a person chooses, and only then does the
    // helper connect, to that one (or a new list of ours); leaving the choice connects nothing.
    void theListIsTakenOrChosen_data()
    {
        QTest::addColumn<QString>("lists");
        QTest::addColumn<QString>(
            "choice"); // an href, "" for a new list, "cancel"; "-": none asked
        QTest::addColumn<QString>("connect"); // the connect's arguments after the user, "-": none
        const QString one =
            uR"({"lists":[{"href":"http://127.0.0.1:5232/alice/work/","name":"일"}]})"_s;
        const QString two =
            uR"({"lists":[{"href":"http://127.0.0.1:5232/alice/home/","name":"집"},)"
            uR"({"href":"http://127.0.0.1:5232/alice/work/","name":"일"}]})"_s;
        QTest::newRow("one list") << one << u"-"_s
                                  << u" --list http://127.0.0.1:5232/alice/work/"_s;
        QTest::newRow("the second of two") << two << u"http://127.0.0.1:5232/alice/work/"_s
                                           << u" --list http://127.0.0.1:5232/alice/work/"_s;
        QTest::newRow("a new list") << two << u""_s << u" --list 라몽"_s;
        QTest::newRow("left") << two << u"cancel"_s << u"-"_s;
    }
    void theListIsTakenOrChosen()
    {
        QFETCH(QString, lists);
        QFETCH(QString, choice);
        QFETCH(QString, connect);
        Fixture f;
        f.answer(u"lists"_s, lists);
        f.answer(u"connect"_s, u"'일' 목록에 연결했어요"_s);
        f.answer(u"sync"_s, u"동기화했어요"_s);
        f.sync.connectAccount(u"http://127.0.0.1:5232/"_s, u"alice"_s, u"암호"_s);
        if (choice != u"-") {
            QTRY_COMPARE(f.status.connection(), SyncStatus::Connection::choosing);
            QCOMPARE(f.status.offered().size(), 2);
            QCOMPARE(f.status.offered().at(1),
                     (SyncStatus::TaskList{u"http://127.0.0.1:5232/alice/work/"_s, u"일"_s}));
            QTest::qWait(300); // nothing connects while the person looks
            QCOMPARE(f.count(u"--connect"_s), 0);
            QVERIFY(!f.sync.helperRunning());
            if (choice == u"cancel")
                f.sync.disconnectAccount();
            else
                f.sync.chooseList(choice);
        }
        const QString connectCall = u"--connect http://127.0.0.1:5232/ alice"_s + connect;
        if (connect == u"-") {
            QCOMPARE(f.status.connection(), SyncStatus::Connection::none);
            QTest::qWait(300);
            QCOMPARE(f.calls(), QStringList{u"--lists http://127.0.0.1:5232/ alice"_s});
            // A second connect starts afresh.
            f.sync.connectAccount(u"http://127.0.0.1:5232/"_s, u"alice"_s, u"암호"_s);
            QTRY_COMPARE(f.status.connection(), SyncStatus::Connection::choosing);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(f.count(u"--sync"_s) == 1 && !f.status.running(), 10000);
        QCOMPARE(f.calls().mid(0, 2),
                 (QStringList{u"--lists http://127.0.0.1:5232/ alice"_s, connectCall}));
        QCOMPARE(f.passwordsSeen(), (QStringList{u"암호"_s, u"암호"_s}));
        QVERIFY(f.status.connected());
        QTRY_COMPARE(f.status.account().listName, u"라몽"_s); // what --status says
    }

    // A disconnect and a connect again while a sync runs: each helper waits for the one before,
    // so two never write the same files at once.
    void neverTwoHelpersAtOnce()
    {
        Fixture f;
        f.answer(u"sync"_s, u"동기화했어요"_s);
        f.answer(u"connect"_s, u"'라몽' 목록에 연결했어요"_s);
        QVERIFY(f.connectedAndSynced());
        f.write(u"sleep-sync"_s, "1.5");
        f.sync.syncNow();
        QTRY_VERIFY(f.status.running());
        f.sync.disconnectAccount();
        f.sync.connectAccount(u"http://127.0.0.1:5232/"_s, u"alice"_s, u"암호"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            f.status.connected() && f.count(u"--sync"_s) == 3 && !f.sync.helperRunning(), 20000);
        const QStringList calls = f.calls();
        QVERIFY2(!calls.contains(u"overlap"_s), qPrintable(calls.join(u" | ")));
        QCOMPARE(
            calls.mid(calls.indexOf(u"--disconnect"_s) - 1, 4),
            (QStringList{u"--sync"_s, u"--disconnect"_s, u"--lists http://127.0.0.1:5232/ alice"_s,
                         u"--connect http://127.0.0.1:5232/ alice"_s}));
    }

    void aFailureShowsUntilTheNextGoodRun()
    {
        Fixture f;
        f.answer(u"sync"_s, u"서버에 연결할 수 없어요"_s, 1);
        QVERIFY(f.connectedAndSynced());
        // Generous: a run is a real child process, slow under a sanitizer on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(f.status.problem(), u"서버에 연결할 수 없어요"_s, 30000);
        // The to-dos keep working here.
        f.store.add(u"우유 사기"_s, false, std::nullopt);
        QCOMPARE(f.store.todos().size(), 1);
        QVERIFY(!f.store.saveFailed());

        f.answer(u"sync"_s, u"동기화했어요"_s);
        f.sync.syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(f.count(u"--sync"_s) >= 2 && f.status.problem().isEmpty(), 30000);
        QVERIFY(f.status.lastSync().has_value());
    }

    void noticesReachTheUserOnceAndOwnWritesAreQuiet()
    {
        Fixture f;
        Todo there;
        there.id = QUuid::createUuid();
        there.text = u"폰에서 적은 일"_s;
        there.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        there.createdAt.setTime(there.createdAt.time().addMSecs(-there.createdAt.time().msec()));
        f.write(u"sync-writes.json"_s, encodeTodoList({there}));
        const QString notice = u"서버가 비어 있어서 이 컴퓨터의 할 일 1개를 다시 올렸어요."_s;
        f.answer(u"sync"_s, notice + u"\n동기화했어요"_s);
        QVERIFY(f.connectedAndSynced());
        QFile::remove(f.store.dir() + u"/sync-writes.json"_s);
        f.answer(u"sync"_s, u"동기화했어요"_s);
        QCOMPARE(f.store.todos().size(), 1);
        QCOMPARE(f.store.todos().first().text, there.text);
        // The helper's own write is no "another program changed the file".
        QCOMPARE(f.store.fileNotice(), notice);

        // The write queued one more run, which finds nothing new and says nothing.
        QTRY_VERIFY_WITH_TIMEOUT(f.count(u"--sync"_s) == 2 && !f.status.running(), 10000);
        QCOMPARE(f.store.fileNotice(), notice);
        f.store.setFileNotice(std::nullopt); // "닫기"
        f.sync.syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(f.count(u"--sync"_s) == 3 && !f.status.running(), 10000);
        QCOMPARE(f.store.fileNotice(), std::nullopt);
    }

    void aBurstOfChangesSyncsOnceAfterSettling()
    {
        Fixture f;
        f.answer(u"sync"_s, u"동기화했어요"_s);
        QVERIFY(f.connectedAndSynced());
        for (const QString& text : {u"하나"_s, u"둘"_s, u"셋"_s})
            f.store.add(text, false, std::nullopt);
        QTest::qWait(1000);
        QCOMPARE(f.count(u"--sync"_s), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.count(u"--sync"_s), 2, 10000);
        QTest::qWait(4000);
        QCOMPARE(f.count(u"--sync"_s), 2);
    }

    void anAccountGoneOrDisconnectedStopsEverything_data()
    {
        QTest::addColumn<bool>("byPerson");
        QTest::newRow("the helper has no account") << false;
        QTest::newRow("연결 끊기") << true;
    }
    void anAccountGoneOrDisconnectedStopsEverything()
    {
        QFETCH(bool, byPerson);
        Fixture f;
        if (!byPerson)
            f.answer(u"sync"_s, u"연결된 동기화 계정이 없어요"_s, 3);
        QVERIFY(f.connectedAndSynced());
        if (byPerson) {
            f.answer(u"disconnect"_s, u"연결을 끊었어요"_s);
            f.sync.disconnectAccount();
            QTRY_COMPARE(f.count(u"--disconnect"_s), 1);
        }
        QTRY_COMPARE(f.status.connection(), SyncStatus::Connection::none);
        QVERIFY(!f.sync.scheduled());
        if (byPerson)
            QVERIFY(!QFile::exists(f.store.dir() + u"/sync-account.json"_s));
        else
            QFile::remove(f.store.dir() + u"/sync-account.json"_s); // as the helper has none
        const int runs = f.count(u"--sync"_s);
        f.store.add(u"우유 사기"_s, false, std::nullopt);
        f.sync.popupOpened();
        QTest::qWait(4000);
        QCOMPARE(f.count(u"--sync"_s), runs);
    }
};

QTEST_GUILESS_MAIN(TestAppSync)
#include "tst_AppSync.moc"
