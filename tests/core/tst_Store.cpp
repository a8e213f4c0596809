/*
 * Runs Store against real files and settings in temporary folders and compares three things: the
 * list in memory, what a new load reads from disk, and the signals sent. Most tests write the
 * to-do file or the settings first and call open afterwards, because the store reads both at its
 * start. Fixture gives the store a clock that stands still until a test moves it, and records the
 * ids for which a guide was requested. Several tests delete the to-do file after their setup, so
 * that its existence later tells whether the call under test saved.
 */
#include "MakeTodo.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "TestZone.h"
#include "core/AppInfo.h"
#include "core/todos/Store.h"
#include "core/todos/TodoFileLock.h"
#include "core/todos/TodoJson.h"
#include "platform/FileMover.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// QTest keeps table columns as meta-type values; edit_data and schedule_data have columns of this
// type.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// A UTC moment on one fixed day, so expected times do not depend on the machine's zone: at(10) is
// 2025-03-01T10:00:00Z. This lies before Fixture::now, so reminders built with it are already
// past, and the store is expected to keep them as given.
QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute), Qt::UTC);
}

// Dates the file has no form for: the list refuses to save while one of them is in it.
QList<std::pair<QString, QDateTime>> unwritableDates()
{
    // The last two lie just outside the years 0000 to 9999: one is the first moment after 9999,
    // the other the last second before 0000. edit_data and schedule_data make rows from this list,
    // so a date added here is tested in both.
    return {
        {u"invalid"_s, QDateTime()},
        {u"year 10000"_s, QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)},
        // Qt counts no year 0, so its year -2 is the year before 0000.
        {u"before year 0000"_s, QDateTime(QDate(-2, 12, 31), QTime(23, 59, 59), Qt::UTC)},
    };
}

// Enough of a mover for one damaged file in a folder of the test's own.
struct RenamingMover : FileMover {
    // Looks for the target and then renames, which are two separate steps; that is enough in a
    // folder where nothing else writes. If the name is taken, the result is false and both files
    // stay as they are.
    bool moveWithoutReplacing(const QString& from, const QString& to) const override
    {
        return !QFileInfo::exists(to) && QFile::rename(from, to);
    }
    // Unbuffered lets write report what really reached the temporary file, so a short write counts
    // as a failure. The chain stops at the first false, and a QSaveFile destroyed without commit
    // leaves the old file in place.
    bool replace(const QString& path, QByteArrayView bytes) const override
    {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
               file.write(bytes.data(), bytes.size()) == bytes.size() && file.commit();
    }
};

// Keeps the list's order, so one comparison checks both the texts and their places. It serves
// where the store made a to-do itself and the test cannot know its id beforehand.
QStringList textsOf(const QList<Todo>& todos)
{
    QStringList texts;
    for (const Todo& t : todos)
        texts.append(t.text);
    return texts;
}

// The shared store fixture with the store's own clock and its guide requests recorded.
struct Fixture : StoreFixture {
    // Ids in the order in which the store asked for guides. Nothing clears the list, so requests
    // of a store opened later in the same test are added to it.
    QList<QUuid> enqueued;
    // The store's clock: every time it stamps is this one.
    QDateTime now = QDateTime::fromString(u"2025-03-29T09:00:00Z"_s, Qt::ISODate);

    // Another program's write: a file-sync tool renames its copy over the file, an editor
    // writes in place.
    void writeFromOutside(const QList<Todo>& todos, bool inPlace = false) const
    {
        const QByteArray bytes = encodeTodoList(todos);
        // Writing in place empties the file before filling it, so a reader can meet it empty or
        // half written. The rename further down swaps in a complete new file under the same name.
        if (inPlace) {
            QFile file(todoFile());
            // QVERIFY and QCOMPARE return from the function they stand in. A failure here ends
            // this helper and marks the test as failed, while the calling test runs on.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
            return;
        }
        QSaveFile file(todoFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        QVERIFY(file.commit());
    }
    // What a later start would read: the file as it is on disk now.
    QList<Todo> onDisk() const { return TodoFile(dataDir()).load().todos; }

    // The clock reads now through this at each call, so a test moves time on by assigning f.now
    // after opening; the fixture must therefore stay at its address. The signal is connected once
    // the store is built, so a request made during construction would not be recorded. Tests that
    // open twice to imitate a restart go on with the second reference only.
    Store& open()
    {
        StoreFixture::open(StoreParts{nullptr, [this] { return now; }, {}});
        QObject::connect(store.get(), &Store::guideRequested,
                         [this](const QUuid& id) { enqueued.append(id); });
        return *store;
    }
    // The tool is chosen before opening. A test that expects no guide request can then not pass
    // merely because no tool was set up.
    Store& openWithCli()
    {
        chooseProvider(u"claude"_s);
        return open();
    }
};

} // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void outsideChangesAreMergedAtTheNextSave()
    {
        Fixture f;
        const QList<Todo> start{makeTodo(u"첫째"_s), makeTodo(u"둘째"_s)};
        f.writeTodos(start);
        Store& store = f.open();
        // Their list differs from the loaded one in two ways: a new to-do in front, and a new text
        // for an id both sides know. The prepend moves everything down by one, so theirs[2] is the
        // second entry of start.
        QList<Todo> theirs = start;
        theirs.prepend(makeTodo(u"동기화로 온 할 일"_s));
        theirs[2].text = u"둘째, 다른 기기에서 고침"_s;
        f.writeFromOutside(theirs);

        // No event loop runs between the outside write and this call, so it is the save that has
        // to notice the changed file. The merge puts the to-do added here first, then theirs, and
        // takes their text where only they changed it.
        store.add(u"여기서 쓴 할 일"_s, false, std::nullopt);
        QCOMPARE(textsOf(store.todos()), (QStringList{u"여기서 쓴 할 일"_s, u"동기화로 온 할 일"_s,
                                                      u"첫째"_s, u"둘째, 다른 기기에서 고침"_s}));
        QCOMPARE(f.onDisk(), store.todos());
        QVERIFY(store.fileNotice() && store.fileNotice()->contains(u"다른 곳에서"_s));
        QVERIFY(!store.saveFailed());
    }

    // Another writer (the sync helper) holds todos.lock past the wait: writing now could be
    // undone by its rename, so the change stays unsaved, said, and goes in once it is free.
    void aSaveNeverWritesPastAnotherWritersLock()
    {
        Fixture f;
        const QList<Todo> start{makeTodo(u"첫째"_s)};
        f.writeTodos(start);
        Store& store = f.open();
        // A second lock object plays the other writer. It sits in a unique_ptr so that the test
        // can let go of the lock at a chosen point with held.reset().
        auto held = std::make_unique<TodoFileLock>(f.dataDir());
        QVERIFY(held->lock(0));

        store.add(u"여기서 쓴 할 일"_s, false, std::nullopt);
        QVERIFY(store.saveFailed());
        QVERIFY2(store.saveProblem() && store.saveProblem()->contains(u"todos.lock"_s),
                 qPrintable(store.saveProblem().value_or(QString())));
        QCOMPARE(f.onDisk(), start);
        // The other writer changes the file while it still holds the lock. When the lock is free,
        // the file differs both from what the store loaded and from what it holds in memory, so
        // the retry has to merge; writing the store's own list would lose their to-do.
        QList<Todo> theirs = start;
        theirs.append(makeTodo(u"동기화로 온 할 일"_s));
        f.writeFromOutside(theirs);
        held.reset();

        store.save();
        QVERIFY(!store.saveFailed());
        QCOMPARE(textsOf(f.onDisk()),
                 (QStringList{u"여기서 쓴 할 일"_s, u"첫째"_s, u"동기화로 온 할 일"_s}));
    }

    void bothSidesEditingOneTodoKeepsBothTexts()
    {
        Fixture f;
        const QList<Todo> start{makeTodo(u"장보기"_s)};
        f.writeTodos(start);
        Store& store = f.open();
        // Both sides start from the same text and change it differently, so neither can be taken
        // as simply the newer one.
        QList<Todo> theirs = start;
        theirs[0].text = u"장보기: 우유"_s;
        f.writeFromOutside(theirs);

        store.edit(start[0].id, u"장보기: 달걀"_s, std::nullopt);
        // The text typed here keeps the id and the place, and the other one becomes a to-do of its
        // own right after it. Whatever refers to the to-do by id still finds the user's own text.
        // The notice counts how many to-dos were kept twice, here one.
        QCOMPARE(textsOf(store.todos()), (QStringList{u"장보기: 달걀"_s, u"장보기: 우유"_s}));
        QCOMPARE(store.todos().first().id, start[0].id);
        QCOMPARE(f.onDisk(), store.todos());
        QVERIFY(store.fileNotice()->contains(u"1개는 두 내용을 모두"_s));
    }

    // A rename puts a different file under the watched name, while a write in place changes the
    // file already there. A watcher has to notice both, and would go blind after the first if it
    // followed only the old file.
    void outsideChangeShowsWithoutASave_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("renamed over the file") << false;
        QTest::newRow("written in place") << true;
    }
    void outsideChangeShowsWithoutASave()
    {
        QFETCH(bool, inPlace);
        Fixture f;
        const QList<Todo> start{makeTodo(u"첫째"_s)};
        f.writeTodos(start);
        Store& store = f.open();
        // The app's own saves are no outside change.
        store.add(u"둘째"_s, false, std::nullopt);
        // Set up after add, so the signal of add itself is not counted. What would be counted is a
        // late report about the file that add has just written.
        QSignalSpy changed(&store, &Store::todosChanged);
        // Fixed on purpose: past the watcher's delay, no change may be reported.
        QTest::qWait(600);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!store.fileNotice());

        QList<Todo> theirs = store.todos();
        theirs.prepend(makeTodo(u"편집기에서 더한 할 일"_s));
        const QByteArray written = encodeTodoList(theirs);
        f.writeFromOutside(theirs, inPlace);
        // Runs the event loop until the signal comes, for at most five seconds. Unlike the fixed
        // wait above, it ends as soon as the change is seen, so the long limit costs nothing when
        // all is well.
        QVERIFY(changed.wait(5000));
        QCOMPARE(store.todos(), theirs);
        QVERIFY(store.fileNotice());
        // Nothing of ours was left to write, so their file stays as they wrote it.
        QCOMPARE(TestFiles::readAll(f.todoFile()), written);
    }

    void startCreatesDataFolderWithParents()
    {
        QTemporaryDir tmp;
        QSettings settings(tmp.filePath(u"s.ini"_s), QSettings::IniFormat);
        // Neither a nor b exists yet, so the store has to make the whole path. It adds its own
        // folder to the one it is given: a/b becomes a/b/Ruk. A missing to-do file is an ordinary
        // first start, with an empty list and no notice.
        Store store(tmp.filePath(u"a/b"_s), &settings);
        QCOMPARE(store.dir(), tmp.filePath(u"a/b/Ruk"_s));
        QVERIFY(QFileInfo(store.dir()).isDir());
        QVERIFY(store.todos().isEmpty());
        QVERIFY(!store.fileNotice());
    }

    // Where home folders can be entered, other users must not read the to-dos or the settings,
    // whatever the umask, and files an older version left open are closed on the next write.
    void foldersAndFilesAreTheUsersOnly()
    {
        // This umask takes only write permission from group and others, so files stay readable to
        // them unless the store closes them itself. The umask belongs to the whole process; the
        // guard puts it back even when a check leaves the test early.
        const mode_t before = ::umask(022);
        const auto restore = qScopeGuard([before] { ::umask(before); });
        // Gives the permission bits without the file type. A path that cannot be read gives 0,
        // which matches none of the expected modes, so a missing file fails the check too.
        const auto mode = [](const QString& path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777
                                                                           : 0u;
        };
        Fixture f;
        f.writeTodos({makeTodo(u"있던 할 일"_s)});
        // The open modes are set by hand, whatever the fixture made. The later checks then show a
        // change from 0644 and 0755 to private modes, and not modes that were right all along.
        QCOMPARE(::chmod(QFile::encodeName(f.todoFile()).constData(), 0644), 0);
        QCOMPARE(::chmod(QFile::encodeName(f.dataDir()).constData(), 0755), 0);
        f.settings->setValue(u"timesText"_s, u"9:00"_s);
        f.settings->sync();
        // Confirms the starting point: if the settings file were private already, the 0600 check
        // after opening would prove nothing.
        QCOMPARE(mode(f.settings->fileName()), 0644u);

        // Opening alone closes the data folder and the settings file. The to-do file is checked
        // only after the next write; until then the folder's 0700 keeps other users from reaching
        // anything inside it.
        Store& store = f.open();
        QCOMPARE(mode(f.dataDir()), 0700u);
        QCOMPARE(mode(f.settings->fileName()), 0600u);
        store.add(u"새 할 일"_s, false, std::nullopt);
        store.setWebTarget(WebTarget::claude);
        // QSettings may put off writing, so sync forces it now. The mode is then checked after the
        // file has been written again, not just after the store's start.
        f.settings->sync();
        QCOMPARE(mode(f.todoFile()), 0600u);
        QCOMPARE(mode(f.dataDir() + u"/todos.backup.json"_s), 0600u);
        QCOMPARE(mode(f.settings->fileName()), 0600u);

        // A first start: the folders the app makes are private from the start.
        QTemporaryDir fresh;
        // Settings and data get separate folders here, neither of which exists, so the 0700 checks
        // cover the making of both.
        QSettings settings(fresh.filePath(u"config/Ruk/Ruk.ini"_s), QSettings::IniFormat);
        Store first(fresh.filePath(u"data"_s), &settings);
        first.add(u"할 일"_s, false, std::nullopt);
        first.setWebTarget(WebTarget::claude);
        settings.sync();
        // Private modes must not get in the way of writing: status would tell of a failed write,
        // and the stored value is read back at the end.
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(mode(fresh.filePath(u"data/Ruk"_s)), 0700u);
        QCOMPARE(mode(fresh.filePath(u"data/Ruk/todos.json"_s)), 0600u);
        QCOMPARE(mode(fresh.filePath(u"config/Ruk"_s)), 0700u);
        QCOMPARE(mode(settings.fileName()), 0600u);
        QCOMPARE(QSettings(settings.fileName(), QSettings::IniFormat).value(u"webTarget"_s),
                 QVariant(u"claude"_s));

        // An older version left the settings' folder and today's backup open: closed at start,
        // not only at the next day's backup.
        QTemporaryDir older;
        QVERIFY(QDir().mkpath(older.filePath(u"config/Ruk"_s)) &&
                QDir().mkpath(older.filePath(u"data/Ruk"_s)));
        const QString backup = older.filePath(u"data/Ruk/todos.backup.json"_s);
        QFile backupFile(backup);
        QVERIFY(backupFile.open(QIODevice::WriteOnly));
        backupFile.write("[]");
        backupFile.close();
        QCOMPARE(::chmod(QFile::encodeName(backup).constData(), 0644), 0);
        QCOMPARE(::chmod(QFile::encodeName(older.filePath(u"config/Ruk"_s)).constData(), 0755), 0);
        QSettings olderSettings(older.filePath(u"config/Ruk/Ruk.ini"_s), QSettings::IniFormat);
        // Nothing is added or saved after this line, so only the constructor can have changed the
        // two modes checked next.
        Store again(older.filePath(u"data"_s), &olderSettings);
        QCOMPARE(mode(older.filePath(u"config/Ruk"_s)), 0700u);
        QCOMPARE(mode(backup), 0600u);
    }

    // A damaged file moved aside still holds the to-dos.
    void damagedFileKeptAsideIsTheUsersOnly()
    {
        Fixture f;
        // No store has run yet, so the test makes the data folder itself.
        QVERIFY(QDir().mkpath(f.dataDir()));
        QFile file(f.todoFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes end inside a string, so they cannot be parsed as JSON, and the store has to
        // put the file aside instead of loading it.
        file.write("[{\"text\": \"깨진");
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(f.todoFile()).constData(), 0644), 0);
        // Declared before the store, which gets its address, so it is destroyed after it.
        // Fixture::open passes no mover, which is why this test builds its store directly.
        const RenamingMover mover;
        Store store(f.tmp.path(), f.settings.get(), StoreParts{&mover, {}, {}});
        const QStringList aside = QDir(f.dataDir()).entryList({u"todos.broken-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // For a file of the current user Qt reports the owner's permissions twice, as Owner and as
        // User. The four flags together are therefore mode 0600, and a bit for group or others
        // would break the equality.
        QCOMPARE(QFile::permissions(f.dataDir() + u'/' + aside.first()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
    }

    // The app's store and the AI runner share AppInfo's folder; here it lies in a temporary home.
    void appStoreUsesTheAppDataFolder()
    {
        QTemporaryDir home;
        // qgetenv returns a null array for a variable that is not set and an empty one for a
        // variable set to nothing. The guard uses this difference to restore exactly what was
        // there.
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&before] {
            before.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", before);
        });
        // Must come before the store is built: the constructor without a folder argument takes
        // AppInfo's folder, which lies under this variable. Otherwise the test would write into
        // the user's real to-dos.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
        QSettings settings(home.filePath(u"s.ini"_s), QSettings::IniFormat);
        Store store(&settings);
        QCOMPARE(store.dir(), home.filePath(u"data/Ruk"_s));
        // The line above fixes where the folder is; this one makes sure that AppInfo names the
        // same place, so the two cannot drift apart.
        QCOMPARE(store.dir(), AppInfo::dataDir());
        QVERIFY(QFileInfo(store.dir()).isDir());
        store.add(u"하나"_s, false, std::nullopt);
        QVERIFY(!store.saveFailed());
        QCOMPARE(textsOf(TodoFile(AppInfo::dataDir()).load().todos), QStringList{u"하나"_s});
    }

    void blankTextIsIgnored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << u"   "_s;
        QTest::newRow("line breaks and tabs") << u"\n\t \r\n"_s;
        // U+3000 is the wide space of East Asian text. QString::trimmed removes it like other
        // spaces, whereas a check for ASCII blanks alone would let it through as text.
        QTest::newRow("ideographic space") << u"\u3000"_s;
    }
    void blankTextIsIgnored()
    {
        QFETCH(QString, text);
        Fixture f;
        Store& store = f.openWithCli();
        const Todo existing = makeTodo(u"그대로"_s, false, GuideState::ready);
        store.setTodos({existing});
        // Clears away what the setup may have written; from here on, a file can only come from add
        // or edit.
        QFile::remove(f.todoFile());
        QSignalSpy changed(&store, &Store::todosChanged);

        // AI is asked for and a tool is chosen, so only the blank text can hold back a guide
        // request. The edit also brings a new time, and this is dropped with the text: a blank
        // text voids the whole call, not just its text part.
        store.add(text, true, at(10));
        store.edit(existing.id, text, at(11));

        QCOMPARE(store.todos(), QList<Todo>{existing});
        QVERIFY(!QFile::exists(f.todoFile())); // nothing written
        QCOMPARE(changed.count(), 0);
        QVERIFY(f.enqueued.isEmpty());
    }

    void addPutsTrimmedTextNewestFirstInListAndFile()
    {
        Fixture f;
        Store& store = f.open();
        QSignalSpy changed(&store, &Store::todosChanged);
        // Only the outer white space goes, line break and tab included; the space between the two
        // words stays.
        store.add(u"  \n우유 사기\t "_s, false, std::nullopt);
        store.add(u"전화하기"_s, false, at(10));

        QCOMPARE(textsOf(store.todos()), (QStringList{u"전화하기"_s, u"우유 사기"_s}));
        QCOMPARE(changed.count(), 2);
        const Todo& newest = store.todos().first();
        QCOMPARE(newest.remindAt, std::optional(at(10)));
        QVERIFY(!newest.done && !newest.doneAt && !newest.guide);
        QCOMPARE(newest.guideState, GuideState::none);
        // The time comes from the store's injected clock, so it can be compared exactly and not
        // just as roughly now.
        QCOMPARE(newest.createdAt, f.now);
        QVERIFY(newest.id != store.todos().last().id);

        // Compares bytes first: the file holds exactly what the encoder makes of the list, with
        // nothing before or after. The reload that follows shows that these bytes can also be read
        // back.
        QFile file(f.todoFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), encodeTodoList(store.todos()));
        QCOMPARE(textsOf(f.onDisk()), textsOf(store.todos()));
    }

    // A guide needs three things together: AI asked for, a provider that is a command line tool,
    // and a stored path. Each row that expects none lacks just one of them, so it shows that this
    // one alone is enough to stop the request.
    void addAsksForGuideOnlyWithCommandLineTool_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("path"); // empty: no path stored
        QTest::addColumn<bool>("withAI");
        QTest::addColumn<bool>("pending");
        QTest::newRow("claude with path") << u"claude"_s << u"/bin/claude"_s << true << true;
        QTest::newRow("gemini with path") << u"gemini"_s << u"/bin/gemini"_s << true << true;
        QTest::newRow("AI not asked for") << u"codex"_s << u"/bin/codex"_s << false << false;
        QTest::newRow("claude without path") << u"claude"_s << QString() << true << false;
        QTest::newRow("web") << u"web"_s << u"/bin/claude"_s << true << false;
        QTest::newRow("none") << u"none"_s << u"/bin/claude"_s << true << false;
        // A provider name the store does not know counts as no provider, even with a path stored
        // beside it.
        QTest::newRow("unknown provider") << u"grok"_s << u"/bin/grok"_s << true << false;
    }
    void addAsksForGuideOnlyWithCommandLineTool()
    {
        QFETCH(QString, provider);
        QFETCH(QString, path);
        QFETCH(bool, withAI);
        QFETCH(bool, pending);
        Fixture f;
        f.settings->setValue(u"provider"_s, provider);
        if (!path.isEmpty())
            f.settings->setValue(u"providerPath"_s, path);
        f.settings->sync();
        Store& store = f.open();
        // The queue is handed the id only once the new to-do is on disk.
        QStringList onDiskAtEnqueue;
        // The lambda runs directly inside the store's emit, while add has not returned yet. It
        // therefore reads the file as it is at the moment of the request; a look after add could
        // not tell which came first.
        QObject::connect(&store, &Store::guideRequested,
                         [&] { onDiskAtEnqueue = textsOf(f.onDisk()); });

        store.add(u"보고서 쓰기"_s, withAI, std::nullopt);

        const Todo todo = store.todos().first();
        QCOMPARE(todo.guideState, pending ? GuideState::pending : GuideState::none);
        QCOMPARE(f.enqueued, pending ? QList<QUuid>{todo.id} : QList<QUuid>{});
        if (pending)
            QCOMPARE(onDiskAtEnqueue, QStringList{todo.text});
    }

    void toggleFlipsDoneAndAlwaysDropsReminder()
    {
        Fixture f;
        Store& store = f.open();
        store.add(u"산책"_s, false, at(10));
        const QUuid id = store.todos().first().id;

        // Moves the store's clock on by 90 seconds, so that doneAt cannot be confused with
        // createdAt.
        f.now = f.now.addSecs(90);
        store.toggle(id);
        Todo todo = *store.todo(id);
        QVERIFY(todo.done);
        QCOMPARE(todo.doneAt, std::optional(f.now));
        QVERIFY(!todo.remindAt);
        QCOMPARE(f.onDisk().first().done, true);

        // Opening the to-do again does not bring the 10:00 reminder back: the first toggle dropped
        // it, in memory and in the file.
        store.toggle(id);
        todo = *store.todo(id);
        QVERIFY(!todo.done && !todo.doneAt && !todo.remindAt);
        const Todo saved = f.onDisk().first();
        QVERIFY(!saved.done && !saved.doneAt && !saved.remindAt);
    }

    // Done on a repeating to-do completes this occurrence: it stays open, its reminder at the
    // next one after both now and the current one; without a readable rule it is done as ever.
    void repeatingTodoIsDoneOneOccurrenceAtATime()
    {
        // The rule names a weekday but no zone, so the local zone has to be fixed before any date
        // is worked out. Seoul has no summer time, which keeps 10:00 there at 01:00 UTC on all the
        // dates used here.
        QVERIFY(useZone("Asia/Seoul"));
        Fixture f; // now: Saturday 29 March 18:00 in Seoul
        Store& store = f.open();
        // Text without an offset is read as local time, which is Seoul's after useZone, and then
        // turned into UTC: 2025-03-31T10:00:00 becomes 01:00 UTC on the same day.
        const auto seoul = [](const char* text) {
            return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
        };
        store.add(u"회의"_s, false, seoul("2025-03-31T10:00:00"), u"FREQ=WEEKLY;BYDAY=MO"_s);
        const QUuid id = store.todos().first().id;
        QCOMPARE(f.onDisk().first().repeat, std::optional(u"FREQ=WEEKLY;BYDAY=MO"_s));

        // Counting from now alone would give 31 March again, the very occurrence just done. The
        // next Monday after both now and the reminder is 7 April.
        store.toggle(id); // early, before Monday: that Monday is done too
        QVERIFY(!store.todo(id)->done);
        QCOMPARE(store.todo(id)->remindAt, seoul("2025-04-07T10:00:00"));
        // The reminder still stands at 7 April while now is Sunday 20 April. 14 April has passed
        // as well and is skipped, so one toggle leads to 21 April and no overdue occurrences pile
        // up.
        f.now = seoul("2025-04-20T12:00:00"); // late: the next one after now
        store.toggle(id);
        QCOMPARE(store.todo(id)->remindAt, seoul("2025-04-21T10:00:00"));
        QCOMPARE(f.onDisk().first().remindAt, seoul("2025-04-21T10:00:00"));

        store.setRepeat(id, std::nullopt); // "반복 끄기": the reminder stays, once
        QCOMPARE(store.todo(id)->remindAt, seoul("2025-04-21T10:00:00"));
        QVERIFY(!f.onDisk().first().repeat);
        // The key is left out of the file altogether, not written with an empty value.
        QVERIFY(!f.fileText().contains("repeat"));
        store.toggle(id);
        QVERIFY(store.todo(id)->done && !store.todo(id)->remindAt);

        // A rule this version cannot read is kept as written, and done means done.
        store.add(u"연례 점검"_s, false, seoul("2025-05-01T09:00:00"), u"FREQ=YEARLY"_s);
        const QUuid yearly = store.todos().first().id;
        store.toggle(yearly);
        QVERIFY(store.todo(yearly)->done);
        QCOMPARE(f.onDisk().first().repeat, std::optional(u"FREQ=YEARLY"_s));

        // No reminder, no repeat.
        store.add(u"반복만"_s, false, std::nullopt, u"FREQ=DAILY"_s);
        QVERIFY(!store.todos().first().repeat);
        store.add(u"매일 약"_s, false, seoul("2025-04-21T08:00:00"), u"FREQ=DAILY"_s);
        const QUuid daily = store.todos().first().id;
        // Editing the reminder away takes the rule with it, since the next occurrence is counted
        // from a reminder.
        store.edit(daily, u"매일 약"_s, std::nullopt);
        QVERIFY(!store.todo(daily)->repeat);
        // The zone holds for the whole process, so the tests that follow should not find Seoul
        // still set.
        QVERIFY(useZone("Europe/Berlin"));
    }

    void unknownIdChangesNothing()
    {
        Fixture f;
        Store& store = f.openWithCli();
        const QList<Todo> list{makeTodo(u"하나"_s), makeTodo(u"둘"_s, true)};
        store.setTodos(list);
        QFile::remove(f.todoFile());
        QSignalSpy changed(&store, &Store::todosChanged);
        const QUuid unknown = QUuid::createUuid();

        // None of these four calls finds its id in the list, so none saves or sends a signal. The
        // to-do given to replaceTodo has an id of its own that the list does not hold either, and
        // it must not be added as new.
        store.toggle(unknown);
        store.edit(unknown, u"새 글"_s, at(10));
        store.schedule({unknown}, at(10));
        store.replaceTodo(makeTodo(u"없는 것"_s));
        QVERIFY(!QFile::exists(f.todoFile()));

        // These two save anyway, and regenerate still hands the id on.
        store.remove(unknown);
        QVERIFY(QFile::exists(f.todoFile()));
        store.regenerate(unknown);
        QCOMPARE(f.enqueued, QList<QUuid>{unknown});

        QCOMPARE(store.todos(), list);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!store.todo(unknown));
    }

    // Whether the guide stays depends on the trimmed text alone. The reminder depends on two other
    // things: a done to-do gets none, and an open one gets the given time if the file can write
    // it. The rows mix these to show that they do not affect each other.
    void edit_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<std::optional<QDateTime>>("remindAt");
        QTest::addColumn<bool>("keepsGuide");
        QTest::addColumn<std::optional<QDateTime>>("expectedRemindAt");
        const std::optional<QDateTime> none;
        QTest::newRow("same text, new time")
            << false << u"원래 글"_s << std::optional(at(12)) << true << std::optional(at(12));
        // The spaces and the line break do not make this a new text, so the guide stays. The
        // missing time still counts and clears the 9:00 reminder the to-do starts with.
        QTest::newRow("same text after trimming")
            << false << u" 원래 글\n"_s << none << true << none;
        QTest::newRow("new text") << false << u"바뀐 글"_s << std::optional(at(12)) << false
                                  << std::optional(at(12));
        QTest::newRow("done, same text")
            << true << u"원래 글"_s << std::optional(at(12)) << true << none;
        QTest::newRow("done, new text")
            << true << u"바뀐 글"_s << std::optional(at(12)) << false << none;
        // A date the file cannot write is dropped, so the list still saves.
        for (const auto& [name, date] : unwritableDates())
            QTest::newRow(qPrintable(u"unwritable: "_s + name))
                << false << u"원래 글"_s << std::optional(date) << true << none;
    }
    void edit()
    {
        QFETCH(bool, done);
        QFETCH(QString, newText);
        QFETCH(std::optional<QDateTime>, remindAt);
        QFETCH(bool, keepsGuide);
        QFETCH(std::optional<QDateTime>, expectedRemindAt);
        Fixture f;
        Store& store = f.open();
        // Starts with a ready guide and, if open, a 9:00 reminder, so that both losing the guide
        // and replacing or clearing the time can be seen. A done to-do starts without a reminder,
        // which is the state toggle leaves behind.
        const Todo before = makeTodo(u"원래 글"_s, done, GuideState::ready,
                                     done ? std::nullopt : std::optional(at(9)));
        store.setTodos({makeTodo(u"다른 것"_s), before});

        store.edit(before.id, newText, remindAt);

        const Todo after = *store.todo(before.id);
        QCOMPARE(after.text, newText.trimmed());
        QCOMPARE(after.remindAt, expectedRemindAt);
        QCOMPARE(after.guide, keepsGuide ? before.guide : std::nullopt);
        QCOMPARE(after.guideState, keepsGuide ? GuideState::ready : GuideState::none);
        QCOMPARE(after.done, done);
        QCOMPARE(f.onDisk(), store.todos());
        QVERIFY(!store.saveFailed());
    }

    void removeDropsEveryCopyOfTheIdAndClearDoneDropsDone()
    {
        Fixture f;
        Todo twin = makeTodo(u"쌍둥이"_s);
        const Todo open = makeTodo(u"열림"_s);
        const Todo done = makeTodo(u"끝남"_s, true);
        // The same to-do, with the same id, stands in the file twice. Loading keeps both copies,
        // as the count of 4 shows, so remove has to go through the whole list and may not stop at
        // the first match.
        f.writeTodos({twin, open, twin, done});
        Store& store = f.open();
        QCOMPARE(store.todos().size(), 4);

        store.remove(twin.id);
        QCOMPARE(store.todos(), (QList<Todo>{open, done}));
        QCOMPARE(f.onDisk(), store.todos());

        store.clearDone();
        QCOMPARE(store.todos(), QList<Todo>{open});
        QCOMPARE(f.onDisk(), store.todos());

        QFile::remove(f.todoFile());
        store.clearDone(); // nothing done left: saves all the same
        QCOMPARE(f.onDisk(), store.todos());
    }

    void regenerateNeedsCommandLineTool()
    {
        Fixture f;
        const Todo failed = makeTodo(u"다시"_s, false, GuideState::failed);
        f.writeTodos({failed});
        f.settings->setValue(u"provider"_s, u"web"_s);
        Store& store = f.open();
        // The web provider has no tool to run, so the failed to-do stays as it was and nothing is
        // queued.
        store.regenerate(failed.id);
        QCOMPARE(store.todos(), QList<Todo>{failed});
        QVERIFY(f.enqueued.isEmpty());

        // Both settings work on the open store without a restart, and both are needed before
        // regenerate does anything to the to-do.
        store.setProvider(Provider::codex);
        store.setProviderPath(u"/bin/codex"_s);
        store.regenerate(failed.id);
        const Todo todo = *store.todo(failed.id);
        QCOMPARE(todo.guideState, GuideState::pending);
        QVERIFY(!todo.guide);
        QCOMPARE(f.enqueued, QList<QUuid>{failed.id});
        // The pending state is on disk too, so a later start finds the to-do and enqueuePending
        // can hand it over again.
        QCOMPARE(f.onDisk(), QList<Todo>{todo});
    }

    // A row saves only if at least one picked to-do that is still open really gets a different
    // time. Picking nothing, a done to-do or one already at that time leaves the file unwritten
    // and sends no signal.
    void schedule_data()
    {
        QTest::addColumn<QList<int>>("picked"); // indexes into: open, open with 9:00, done
        QTest::addColumn<std::optional<QDateTime>>("time");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QList<std::optional<QDateTime>>>("expected");
        const std::optional<QDateTime> none;
        const std::optional<QDateTime> nine = at(9);
        const std::optional<QDateTime> ten = at(10);
        QTest::newRow("nothing picked")
            << QList<int>{} << ten << false << QList<std::optional<QDateTime>>{none, nine, none};
        QTest::newRow("only done")
            << QList<int>{2} << ten << false << QList<std::optional<QDateTime>>{none, nine, none};
        QTest::newRow("already at that time")
            << QList<int>{1} << nine << false << QList<std::optional<QDateTime>>{none, nine, none};
        QTest::newRow("set, done skipped") << QList<int>{0, 1, 2} << ten << true
                                           << QList<std::optional<QDateTime>>{ten, ten, none};
        QTest::newRow("clear") << QList<int>{1} << none << true
                               << QList<std::optional<QDateTime>>{none, none, none};
        // An unwritable date counts as no time at all. Picking 0 and 1 clears the 9:00 of entry 1,
        // which is a change and is saved; picking only 0, which had no reminder, changes nothing.
        for (const auto& [name, date] : unwritableDates()) {
            QTest::newRow(qPrintable(u"unwritable clears: "_s + name))
                << QList<int>{0, 1} << std::optional(date) << true
                << QList<std::optional<QDateTime>>{none, none, none};
            QTest::newRow(qPrintable(u"unwritable on none: "_s + name))
                << QList<int>{0} << std::optional(date) << false
                << QList<std::optional<QDateTime>>{none, nine, none};
        }
    }
    void schedule()
    {
        QFETCH(QList<int>, picked);
        QFETCH(std::optional<QDateTime>, time);
        QFETCH(bool, saves);
        QFETCH(QList<std::optional<QDateTime>>, expected);
        Fixture f;
        Store& store = f.open();
        // The order must match the indexes used in schedule_data: 0 is open without a reminder, 1
        // is open at 9:00 and 2 is done.
        store.setTodos({makeTodo(u"열림"_s), makeTodo(u"아홉 시"_s, false, GuideState::none, at(9)),
                        makeTodo(u"끝남"_s, true)});
        QFile::remove(f.todoFile());
        QSignalSpy changed(&store, &Store::todosChanged);
        QSet<QUuid> ids;
        for (int i : picked)
            ids.insert(store.todos().at(i).id);

        store.schedule(ids, time);

        QList<std::optional<QDateTime>> times;
        for (const Todo& t : store.todos())
            times.append(t.remindAt);
        QCOMPARE(times, expected);
        QCOMPARE(QFile::exists(f.todoFile()), saves);
        // One signal stands for the whole call, even when two to-dos change, as in the row that
        // picks all three.
        QCOMPARE(changed.count(), saves ? 1 : 0);
        if (saves)
            QCOMPARE(f.onDisk(), store.todos());
        QVERIFY(!store.saveFailed());
    }

    void remindersStayPutWhenTheZoneChanges()
    {
        // Callers may hand in local wall-clock values; a reminder is a moment all the same.
        const QByteArray zone = qgetenv("TZ");
        // The C library does not have to notice a changed TZ by itself, so tzset follows each
        // change in this test.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        Fixture f;
        Store& store = f.open();
        // Berlin is still on winter time that day, one hour ahead of UTC, so 15:00 there is 14:00
        // UTC. Taken as Seoul time, the same clock reading would be 06:00 UTC, eight hours off.
        const QDateTime local(QDate(2025, 3, 29), QTime(15, 0));
        const QDateTime expected = QDateTime::fromString(u"2025-03-29T14:00:00Z"_s, Qt::ISODate);
        // Both start without a reminder. With the to-do added below, the local value reaches the
        // store in three ways, through edit, schedule and add, and each has to fix the moment by
        // itself.
        store.setTodos({makeTodo(u"고칠 것"_s), makeTodo(u"미룰 것"_s)});
        store.edit(store.todos().at(0).id, u"고칠 것"_s, local);
        store.schedule({store.todos().at(1).id}, local);
        store.add(u"새 것"_s, false, local);

        qputenv("TZ", "Asia/Seoul");
        tzset();
        QList<std::optional<QDateTime>> times;
        for (const Todo& t : store.todos())
            times.append(t.remindAt);
        // The zone is restored before the comparison, because a failing QCOMPARE returns at once
        // and would leave the other tests in Seoul time. A null value means TZ was not set at all,
        // so it is removed, not set to an empty text.
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        QCOMPARE(times, QList<std::optional<QDateTime>>(3, expected));
    }

    void derivedLists()
    {
        Fixture f;
        Store& store = f.open();
        const Todo a = makeTodo(u"a 11시"_s, false, GuideState::none, at(11));
        const Todo b = makeTodo(u"b 없음"_s);
        const Todo c = makeTodo(u"c 10시"_s, false, GuideState::none, at(10));
        const Todo d = makeTodo(u"d 끝"_s, true);
        const Todo e = makeTodo(u"e 11시"_s, false, GuideState::none, at(11));
        const Todo g = makeTodo(u"g 10시"_s, false, GuideState::none, at(10));
        // The times run 11, none, 10, done, 11, 10. Sorting has to bring c and g in front of a and
        // e, while within each pair the order of the list must hold.
        store.setTodos({a, b, c, d, e, g});

        QCOMPARE(store.openTodos(), (QList<Todo>{a, b, c, e, g}));
        QCOMPARE(store.doneTodos(), QList<Todo>{d});
        // Active means open and without a reminder. The scheduled list below holds the other open
        // to-dos, so each open one appears in exactly one of the two.
        QCOMPARE(store.activeTodos(), QList<Todo>{b});
        // Equal times keep list order.
        QCOMPARE(store.scheduledTodos(), (QList<Todo>{c, g, a, e}));
    }

    void setTimes_data()
    {
        QTest::addColumn<QString>("stored"); // "absent": no key
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("timesText");
        QTest::addColumn<bool>("notified");
        // 6 in the afternoon becomes 18:00, and the times are put in order, so 9:00 comes first
        // although it was typed last.
        QTest::newRow("normalised")
            << u"absent"_s << u"오후 6시, 9:00"_s << true << u"9:00,18:00"_s << true;
        // The comparison is made after normalising: the input turns into exactly the stored text,
        // so it is accepted without a signal.
        QTest::newRow("same after normalising")
            << u"9:00,18:00"_s << u"9시,18시"_s << true << u"9:00,18:00"_s << false;
        QTest::newRow("not a time")
            << u"9:00,18:00"_s << u"아침"_s << false << u"9:00,18:00"_s << false;
        // With no key stored the store starts with its default times, so clearing them is a real
        // change and is notified. Input made only of separators, in the next row, has the same
        // effect.
        QTest::newRow("empty clears") << u"absent"_s << QString() << true << QString() << true;
        QTest::newRow("separators only") << u"9:00"_s << u" , ,"_s << true << QString() << true;
    }
    void setTimes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, input);
        QFETCH(bool, accepted);
        QFETCH(QString, timesText);
        QFETCH(bool, notified);
        Fixture f;
        // A missing key and an empty value are different starting points: the first gives the
        // default times, the second means no times. Hence the marker word in place of an empty
        // string.
        if (stored != u"absent"_s)
            f.settings->setValue(u"timesText"_s, stored);
        f.settings->sync();
        Store& store = f.open();
        QSignalSpy changed(&store, &Store::timesTextChanged);

        QCOMPARE(store.setTimes(input), accepted);

        QCOMPARE(store.timesText(), timesText);
        QCOMPARE(changed.count(), notified ? 1 : 0);
        if (notified)
            QCOMPARE(f.freshSettings()->value(u"timesText"_s), QVariant(timesText));
    }

    void settingsReadAtStart_data()
    {
        QTest::addColumn<QStringList>("stored"); // key=value pairs
        QTest::addColumn<QString>("timesText");
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<std::optional<QString>>("providerPath");
        QTest::addColumn<QString>("webTarget");
        QTest::addColumn<bool>("onboarded");
        QTest::newRow("nothing stored") << QStringList{} << u"9:00,13:00,18:00"_s << Provider::none
                                        << std::optional<QString>() << u"chatgpt"_s << false;
        // 25:00 is not a time, so the stored text is dropped and the defaults take its place, but
        // only in memory: the file keeps what it had.
        QTest::newRow("bad times repaired")
            << QStringList{u"timesText=25:00"_s} << u"9:00,13:00,18:00"_s << Provider::none
            << std::optional<QString>() << u"chatgpt"_s << false;
        // setTimes lets the user clear all times, so an empty value is a choice and must survive a
        // restart. Only a missing or unreadable value gets the defaults.
        QTest::newRow("empty times stay empty")
            << QStringList{u"timesText="_s} << QString() << Provider::none
            << std::optional<QString>() << u"chatgpt"_s << false;
        QTest::newRow("everything")
            << QStringList{u"timesText=8:00"_s, u"provider=gemini"_s, u"providerPath=/opt/gemini"_s,
                           u"webTarget=claude"_s, u"onboarded=true"_s}
            << u"8:00"_s << Provider::gemini << std::optional(u"/opt/gemini"_s) << u"claude"_s
            << true;
        QTest::newRow("provider is case-sensitive")
            << QStringList{u"provider=Claude"_s} << u"9:00,13:00,18:00"_s << Provider::none
            << std::optional<QString>() << u"chatgpt"_s << false;
    }
    void settingsReadAtStart()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, timesText);
        QFETCH(Provider, provider);
        QFETCH(std::optional<QString>, providerPath);
        QFETCH(QString, webTarget);
        QFETCH(bool, onboarded);
        Fixture f;
        // Splits at the first equals sign only: the key is the part before it, the value
        // everything after it. A pair that ends in the sign therefore stores an empty string.
        for (const QString& pair : stored)
            f.settings->setValue(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        f.settings->sync();
        const QStringList keysBefore = f.settings->allKeys();

        Store& store = f.open();

        QCOMPARE(store.timesText(), timesText);
        QCOMPARE(store.provider(), provider);
        QCOMPARE(store.providerPath(), providerPath);
        QCOMPARE(rawValue(store.webTarget()), webTarget);
        QCOMPARE(store.onboarded(), onboarded);
        QCOMPARE(f.settings->allKeys(), keysBefore); // reading writes nothing back
    }

    void connectingIsOneChange()
    {
        Fixture f;
        Store& store = f.open();
        QSignalSpy connection(&store, &Store::connectionChanged);
        // Whoever hears of the new provider finds its path already in place.
        std::optional<QString> pathWithProvider;
        connect(&store, &Store::providerChanged, &store,
                [&] { pathWithProvider = store.providerPath(); });

        // The first call sets both provider and path but sends connectionChanged once. The second
        // brings the same values and sends nothing, so the count stays at 1.
        store.setConnection(Provider::claude, u"/opt/ai/claude"_s);
        store.setConnection(Provider::claude, u"/opt/ai/claude"_s);
        QCOMPARE(connection.count(), 1);
        QCOMPARE(pathWithProvider, std::optional(u"/opt/ai/claude"_s));
        QVERIFY(store.usesCLI());

        // Giving no path removes the stored one, so the store opened afterwards finds the new
        // provider and no leftover path from the old.
        store.setConnection(Provider::web, std::nullopt);
        QCOMPARE(connection.count(), 2);
        Store& reopened = f.open();
        QCOMPARE(reopened.provider(), Provider::web);
        QCOMPARE(reopened.providerPath(), std::nullopt);
    }

    void schedulerAndStartupFlagsPersist()
    {
        Fixture f;
        Store& store = f.open();
        // Before anything is stored, the slot reads as an empty string and the flag as false.
        QCOMPARE(store.lastFiredSlot(), QString());
        QVERIFY(!store.autoLaunchDefaulted());
        store.setLastFiredSlot(u"2025-03-29T08:00:00Z"_s);
        store.setAutoLaunchDefaulted(true);

        Store& reopened = f.open();
        QCOMPARE(reopened.lastFiredSlot(), u"2025-03-29T08:00:00Z"_s);
        QVERIFY(reopened.autoLaunchDefaulted());
        // Pins the key's name: under another name, a flag stored earlier would no longer be found
        // and would read as false.
        QCOMPARE(f.settings->value(u"autoLaunchDefaulted"_s).toBool(), true);
    }

    void handEditedCommaIsReadAsWritten_data()
    {
        // QSettings reads an unquoted comma in an INI value as a list of strings.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("daily times")
            << "timesText=9:00,13:00,18:00"_ba << u"timesText"_s << u"9:00,13:00,18:00"_s;
        QTest::newRow("tool path") << "provider=claude\nproviderPath=/home/me/a,b/claude"_ba
                                   << u"providerPath"_s << u"/home/me/a,b/claude"_s;
        // Only "claude" itself is the Claude chat.
        QTest::newRow("web target") << "webTarget=claude,x"_ba << u"webTarget"_s << u"chatgpt"_s;
        QTest::newRow("last fired slot") << "lastFiredSlot=2025-03-29T08:00:00Z,x"_ba
                                         << u"lastFiredSlot"_s << u"2025-03-29T08:00:00Z,x"_s;
    }
    void handEditedCommaIsReadAsWritten()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        Fixture f;
        {
            // The lines are written as raw text, because setValue would put quotes around a value
            // with a comma and the case would not arise. The inner block closes the file, so its
            // bytes are on disk before the store opens.
            QFile ini(f.tmp.filePath(u"settings.ini"_s));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[General]\n" + lines + "\n");
        }
        Store& store = f.open();
        // Makes sure the case really arises: QSettings hands out a list here, and the store still
        // has to return one text with its commas.
        QCOMPARE(f.settings->value(setting).userType(), QMetaType::QStringList);
        // All four settings are read in every row, but only the one named by the row is compared.
        const QHash<QString, QString> read{
            {u"timesText"_s, store.timesText()},
            {u"providerPath"_s, store.providerPath().value_or(u"(none)"_s)},
            {u"webTarget"_s, rawValue(store.webTarget())},
            {u"lastFiredSlot"_s, store.lastFiredSlot()},
        };
        QCOMPARE(read.value(setting), expected);
    }

    void settingsRoundTripThroughFreshStore()
    {
        Fixture f;
        Store& store = f.open();
        QSignalSpy providerChanged(&store, &Store::providerChanged);
        QSignalSpy pathChanged(&store, &Store::providerPathChanged);
        QSignalSpy webChanged(&store, &Store::webTargetChanged);
        QSignalSpy onboardedChanged(&store, &Store::onboardedChanged);
        // Provider and web target are each set twice to the same value; the counts of 1 below show
        // that the second call sends no signal.
        store.setProvider(Provider::codex);
        store.setProvider(Provider::codex);
        store.setProviderPath(u"/usr/local/bin/codex"_s);
        store.setWebTarget(WebTarget::claude);
        store.setWebTarget(WebTarget::claude);
        store.setOnboarded(true);
        QVERIFY(store.setTimes(u"7:30"_s));
        QVERIFY(store.usesCLI());
        QCOMPARE(providerChanged.count(), 1);
        QCOMPARE(pathChanged.count(), 1);
        QCOMPARE(webChanged.count(), 1);
        QCOMPARE(onboardedChanged.count(), 1);

        Store& reopened = f.open();
        QCOMPARE(reopened.provider(), Provider::codex);
        QCOMPARE(reopened.providerPath(), std::optional(u"/usr/local/bin/codex"_s));
        QCOMPARE(reopened.webTarget(), WebTarget::claude);
        QVERIFY(reopened.onboarded());
        QCOMPARE(reopened.timesText(), u"7:30"_s);
        // The provider is stored by its lower-case name. Reading is case-sensitive, so this
        // spelling has to stay the same between versions.
        QCOMPARE(f.settings->value(u"provider"_s).toString(), u"codex"_s);

        // No path means the key is removed from the settings, not stored empty. A command line
        // provider without a path does not count as usable, so usesCLI turns false at once.
        reopened.setProviderPath(std::nullopt);
        QVERIFY(!reopened.usesCLI());
        QVERIFY(!f.freshSettings()->contains(u"providerPath"_s));
        QVERIFY(!f.open().providerPath());
    }

    void startUpHandsOpenPendingGuidesToTheQueue()
    {
        Fixture f;
        const Todo first = makeTodo(u"열린 대기 1"_s, false, GuideState::pending);
        const Todo done = makeTodo(u"끝난 대기"_s, true, GuideState::pending);
        const Todo ready = makeTodo(u"준비됨"_s, false, GuideState::ready);
        const Todo second = makeTodo(u"열린 대기 2"_s, false, GuideState::pending);
        f.writeTodos({first, done, ready, second});
        Store& store = f.open();
        QVERIFY(f.enqueued.isEmpty()); // not before the queue is there
        // Only to-dos that are both open and pending are handed over, in list order. The done one
        // is passed over although its guide is still pending, and the ready one has its guide
        // already.
        store.enqueuePending();
        QCOMPARE(f.enqueued, (QList<QUuid>{first.id, second.id}));
    }

    void blockedFileQueuesNothingAndWritesNothing()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.todoFile())); // a folder where the file should be
        // A folder cannot be read as the to-do file, so the store starts blocked and says so in a
        // notice, instead of treating this as a first start with an empty list.
        Store& store = f.open();
        QVERIFY(store.blocked());
        QVERIFY(store.fileNotice());
        QSignalSpy noticeChanged(&store, &Store::fileNoticeChanged);

        // An open, pending to-do is just what enqueuePending would otherwise hand over; being
        // blocked holds it back. The list is taken in memory only, and since this is no failed
        // save, saveFailed stays false.
        store.setTodos({makeTodo(u"대기"_s, false, GuideState::pending)});
        store.enqueuePending();
        QVERIFY(f.enqueued.isEmpty());
        QVERIFY(!store.saveFailed());
        QVERIFY(QFileInfo(f.todoFile()).isDir());

        // The second call finds the notice already gone and sends no signal.
        store.setFileNotice(std::nullopt);
        store.setFileNotice(std::nullopt);
        QCOMPARE(noticeChanged.count(), 1);
    }

    void saveFailureIsReportedUntilASaveSucceeds()
    {
        Fixture f;
        Store& store = f.open();
        store.add(u"처음"_s, false, std::nullopt);
        QSignalSpy failedChanged(&store, &Store::saveFailedChanged);

        // A plain file in place of the data folder makes every write fail.
        QVERIFY(QDir(f.dataDir()).removeRecursively());
        QFile blocker(f.dataDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The new to-do stays in the list although it cannot be written; a failed save must not
        // take back what the user typed.
        store.add(u"두 번째"_s, false, std::nullopt);
        QVERIFY(store.saveFailed());
        QCOMPARE(textsOf(store.todos()), (QStringList{u"두 번째"_s, u"처음"_s}));

        QVERIFY(QFile::remove(f.dataDir()));
        QVERIFY(QDir().mkpath(f.dataDir()));
        // With the folder back, one save writes the whole list. The first to-do returns as well,
        // although its file was deleted with the old folder.
        store.save();
        QVERIFY(!store.saveFailed());
        // One signal when saving began to fail and one when it worked again.
        QCOMPARE(failedChanged.count(), 2);
        QCOMPARE(textsOf(f.onDisk()), textsOf(store.todos()));
    }
};

// Makes a QCoreApplication, whose event loop the file watcher and the waits need, without asking
// for a display.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_Store.moc"
