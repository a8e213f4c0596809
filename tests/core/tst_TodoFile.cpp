#include "SmallDisk.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "TestZone.h"
#include "core/AppInfo.h"
#include "core/todos/TodoFile.h"
#include "core/todos/TodoFileLock.h"
#include "core/todos/TodoJson.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate);
}

// The default id is evaluated at each call, so every to-do made without one gets its own. The
// creation time has whole seconds, which lets a to-do compare equal after a trip through the file.
Todo todo(const QString& text, const QUuid& id = QUuid::createUuid())
{
    Todo t;
    t.id = id;
    t.text = text;
    t.createdAt = utc("2025-03-01T00:30:00Z");
    return t;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Tests use this to make a backup or a lock file look older, since their age is judged by the
// modification time. Opening for reading and writing keeps the content.
void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Gives bare names without the folder; a caller has to join them with it before reading.
QStringList brokenFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("todos.broken-*")}, QDir::Files);
}

QList<Todo> texts(const QStringList& list)
{
    QList<Todo> todos;
    for (const QString& text : list)
        todos << todo(text);
    return todos;
}

QStringList textsOf(const QList<Todo>& todos)
{
    QStringList list;
    for (const Todo& t : todos)
        list << t.text;
    return list;
}

// Root ignores permissions, so failures come from the kernel's path length limit instead: in a
// folder this deep "todos.json" still fits into PATH_MAX (4096), while the longer temporary and
// todos.broken-… names beside it do not, so creating or renaming to them fails for everyone.
QString deepFolder(const QTemporaryDir& base)
{
    QString path = base.path();
    const int target = 4096 - 1 - int(sizeof("/todos.json")) - 5;
    // Each round adds a slash and up to 200 letters, below the usual limit of 255 for one folder
    // name. The - 1 leaves room for the slash, so the last round ends exactly at the target.
    while (path.size() < target)
        path += u'/' + QString(qMin(200, target - int(path.size()) - 1), u'd');
    if (!QDir().mkpath(path))
        return {};
    return path;
}

// The file mounted read-only over itself; false when mounting failed.
bool readOnlyMount(const QString& path)
{
    // It takes two steps, because a plain bind mount takes over the write access of what it
    // covers; only the remount makes it read-only.
    if (QProcess::execute(u"mount"_s, {u"--bind"_s, path, path}) != 0)
        return false;
    if (QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,bind,ro"_s, path}) == 0)
        return true;
    // The first mount worked and has to be taken off again, or the file would stay busy and its
    // folder could not be removed.
    QProcess::execute(u"umount"_s, {path});
    return false;
}

} // namespace

class TestTodoFile : public QObject {
    Q_OBJECT
private slots:
    void freshStartWritesNoBackup()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        QCOMPARE(file.path(), dir.filePath(QStringLiteral("todos.json")));
        QCOMPARE(file.backupPath(), dir.filePath(QStringLiteral("todos.backup.json")));
        // Nothing in the folder is the normal first start, not a loss: the list is empty, there is
        // no notice, and loading alone creates no file.
        const auto result = file.load();
        QVERIFY(result.todos.isEmpty());
        QVERIFY(!result.notice);
        QVERIFY(!QFile::exists(file.path()));

        QVERIFY(file.save(texts({QStringLiteral("하나")})));
        // The first save finds no earlier content worth keeping. The second one does, and the
        // backup then holds the bytes of the first.
        QVERIFY(!QFile::exists(file.backupPath()));
        const QByteArray first = TestFiles::readAll(file.path());
        QVERIFY(file.save(texts({QStringLiteral("둘")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), first);
    }

    void savesTheDocument()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        file.load();
        const QList<Todo> list = texts({QStringLiteral("첫째 \"할 일\""), QStringLiteral("둘째")});
        QVERIFY(file.save(list));
        QVERIFY(!file.writeFailed());
        QCOMPARE(TestFiles::readAll(file.path()), encodeTodoList(list));

        // A second object has nothing in memory, so what it loads can only come from the disk.
        TodoFile again(dir.path(), &TestPlatform::fileMover());
        const auto result = again.load();
        QCOMPARE(result.todos, list);
        QVERIFY(!result.notice);
    }

    void emptyArrayIsIntactAndIgnoresBackup()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        // An empty array is a good file whose owner has no to-dos. If it were taken for damage or
        // loss, deleted to-dos would come back from the backup.
        write(file.path(), "[]");
        write(file.backupPath(), encodeTodoList(texts({QStringLiteral("백업")})));
        const auto result = file.load();
        QVERIFY(result.todos.isEmpty());
        QVERIFY(!result.notice);
        QVERIFY(brokenFiles(dir.path()).isEmpty());
        // Loading an intact file does not rewrite it; a save would have put line feeds between the
        // brackets.
        QCOMPARE(TestFiles::readAll(file.path()), QByteArray("[]"));
    }

    void missingFileRestoresBackup()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        const QList<Todo> backup = texts({QStringLiteral("가"), QStringLiteral("나")});
        write(file.backupPath(), encodeTodoList(backup));
        const auto result = file.load();
        QCOMPARE(result.todos, backup);
        // The notice counts the to-dos brought back. They are written to the file at once, so the
        // next start finds it in place, and the backup stays as it was.
        QCOMPARE(result.notice, QStringLiteral("할 일 파일이 없어져서 백업에서 2개를 되살렸어요."));
        QCOMPARE(TestFiles::readAll(file.path()), encodeTodoList(backup));
        QCOMPARE(TestFiles::readAll(file.backupPath()), encodeTodoList(backup));
    }

    void salvageWaitsForAnotherWriter_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no to-do file
        QTest::newRow("missing file, backup restored") << QByteArray();
        QTest::newRow("damaged file, moved aside") << QByteArray(R"([{"text":"첫째"},42])");
    }

    // The start-up salvage writes like any save: never while another writer holds the lock,
    // whose rename could bring back what the salvage replaced or replace what it wrote.
    void salvageWaitsForAnotherWriter()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        write(file.backupPath(), encodeTodoList(texts({QStringLiteral("백업")})));
        if (!content.isEmpty())
            write(file.path(), content);
        TodoFileLock held(dir.path());
        // A wait of 0 means a single try. The lock is held by this same process, and that has to
        // keep the load from writing just as another process would.
        QVERIFY(held.lock(0));
        const auto result = file.load();
        // The to-dos are still shown; only the writing has to wait.
        QVERIFY(!result.todos.isEmpty());
        QVERIFY(brokenFiles(dir.path()).isEmpty());
        // With no file there is nothing to protect, so this is just a failed write that a later
        // save can make good. A damaged file still in its place would be lost to a later save, and
        // therefore blocks.
        if (content.isEmpty()) {
            QVERIFY(!QFile::exists(file.path()));
            QVERIFY(file.writeFailed());
            QVERIFY(file.saveProblem()->contains(u"todos.lock"_s));
        } else {
            QCOMPARE(TestFiles::readAll(file.path()), content);
            QVERIFY(file.blocked());
        }
    }

    void namelessLockFile_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<bool>("taken");
        // A writer killed before it wrote its process id: saves must not wait out Qt's 30 s.
        QTest::newRow("names nobody, old") << false << 5000 << true;
        QTest::newRow("names nobody, being written") << false << 0 << false;
        QTest::newRow("a living writer's, old") << true << 5000 << false;
    }

    void namelessLockFile()
    {
        QFETCH(bool, named);
        QFETCH(int, ageMs);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("todos.lock"));
        // Taking this lock writes the process id into the file. Without it the file is created
        // below with nothing in it, as if its writer had been stopped just after creating it.
        TodoFileLock holder(dir.path());
        if (named)
            QVERIFY(holder.lock(0));
        QFile file(path);
        // WriteOnly also empties the file, which would wipe out the name the holder wrote;
        // ReadWrite leaves it there.
        QVERIFY(file.open(named ? QIODevice::ReadWrite : QIODevice::WriteOnly));
        // Sets the file's time back by ageMs. Age alone decides nothing: five seconds free a lock
        // that names nobody, but not one whose process is alive.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs),
                                 QFileDevice::FileModificationTime));
        file.close();
        TodoFileLock writer(dir.path());
        // With no waiting time the answer comes from one look at the lock file, so a row cannot
        // pass merely because the wait was long enough.
        QCOMPARE(writer.lock(0), taken);
    }

    void missingFileWithUnusableBackup()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        // A backup that cannot be read is treated as none. The result is the same as a first
        // start, without a notice and without a new file.
        write(file.backupPath(), "not json");
        const auto result = file.load();
        QVERIFY(result.todos.isEmpty());
        QVERIFY(!result.notice);
        QVERIFY(!QFile::exists(file.path()));
    }

    void damagedFileIsKeptAndSalvaged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("backup"); // empty: no backup file
        QTest::addColumn<QStringList>("expected");

        // The same id goes into the damaged file and the backup, to show which of the two versions
        // is kept.
        const QUuid shared = QUuid::createUuid();
        const QByteArray sharedId = shared.toString(QUuid::WithoutBraces).toUpper().toLatin1();
        const QByteArray backup = encodeTodoList(
            {todo(QStringLiteral("백업의 같은 id"), shared), todo(QStringLiteral("백업만"))});

        // A file of no bytes is not JSON and counts as damaged, unlike an empty array. All that
        // can be shown then comes from the backup.
        QTest::newRow("zero bytes, backup")
            << QByteArray() << backup
            << QStringList{QStringLiteral("백업의 같은 id"), QStringLiteral("백업만")};
        // Nothing can be brought back, yet the empty file is still moved aside and the notice
        // reports 0 to-dos.
        QTest::newRow("zero bytes, no backup") << QByteArray() << QByteArray() << QStringList{};
        QTest::newRow("bad json, unusable backup")
            << QByteArray("[{") << QByteArray("{}") << QStringList{};
        // The element without text is lost. The backup's to-do with the shared id is left out
        // because the file already has that id, and the one only the backup knows is added at the
        // end, which makes three.
        QTest::newRow("one element without text")
            << QByteArray(R"([{"text":"첫째","id":")" + sharedId +
                          R"("},{"id":"x"},{"text":"셋째"}])")
            << backup
            << QStringList{QStringLiteral("첫째"), QStringLiteral("셋째"),
                           QStringLiteral("백업만")};
        QTest::newRow("element not an object")
            << QByteArray(R"([{"text":"첫째"},42])") << QByteArray()
            << QStringList{QStringLiteral("첫째")};
    }

    void damagedFileIsKeptAndSalvaged()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, backup);
        QFETCH(QStringList, expected);

        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        write(file.path(), content);
        if (!backup.isEmpty())
            write(file.backupPath(), backup);
        // The new name contains the time of the move in seconds. Taking the time before and after
        // the load gives the bounds it must lie between.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const auto result = file.load();

        QCOMPARE(textsOf(result.todos), expected);
        const QStringList broken = brokenFiles(dir.path());
        QCOMPARE(broken.size(), 1);
        // The four hex digits after the time keep two files moved in the same second apart.
        const auto match =
            QRegularExpression(QStringLiteral("^todos\\.broken-(\\d+)-([0-9A-F]{4})\\.json$"))
                .match(broken.first());
        QVERIFY2(match.hasMatch(), qPrintable(broken.first()));
        QVERIFY(match.captured(1).toLongLong() >= before);
        QVERIFY(match.captured(1).toLongLong() <= QDateTime::currentSecsSinceEpoch());
        // The damaged file is kept byte for byte, so whatever the salvage could not read can still
        // be rescued by hand.
        QCOMPARE(TestFiles::readAll(dir.filePath(broken.first())), content);
        QCOMPARE(
            result.notice,
            QStringLiteral("할 일 파일이 깨져 있어서 %1개를 되살렸어요. 원본은 %2에 남겨 뒀어요.")
                .arg(expected.size())
                .arg(broken.first()));
        // The salvaged list is already written when load returns, and saving goes on as usual. The
        // backup is left as it was, because it may hold more than the salvage found.
        QCOMPARE(TestFiles::readAll(file.path()), encodeTodoList(result.todos));
        QVERIFY(!file.blocked());
        if (!backup.isEmpty())
            QCOMPARE(TestFiles::readAll(file.backupPath()), backup);
    }

    void damagedFileWithNoWayToMoveItStaysAndBlocks()
    {
        // A file built without a mover cannot set a damaged file aside, so it must not save
        // over it either.
        QTemporaryDir dir;
        TodoFile file(dir.path());
        const QByteArray content = R"([{"text":"첫째"},42])";
        write(file.path(), content);
        const auto result = file.load();
        // What could be read is still returned, so the user sees the to-do even though the file
        // can no longer be saved.
        QCOMPARE(textsOf(result.todos), QStringList{QStringLiteral("첫째")});
        QVERIFY(file.blocked());
        QVERIFY(!file.save(result.todos));
        QCOMPARE(TestFiles::readAll(file.path()), content);
        QVERIFY(brokenFiles(dir.path()).isEmpty());
    }

    void unreadableFileBlocks()
    {
        // A folder where the file should be: opening it fails even for root, and the notice
        // says what is in the way.
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        QVERIFY(QDir().mkdir(file.path()));
        write(file.backupPath(), encodeTodoList(texts({QStringLiteral("백업")})));
        const auto result = file.load();
        // The place is taken, not empty, so the backup is not used: restoring it would mean
        // writing where the folder stands.
        QVERIFY(result.todos.isEmpty());
        QCOMPARE(result.notice, QStringLiteral("할 일 파일 자리(%1)에 폴더가 있어서 저장을 "
                                               "중단했습니다. 그 폴더를 옮긴 뒤 %2을 다시 "
                                               "실행하십시오.")
                                    .arg(file.path(), AppInfo::name()));
        QVERIFY(file.blocked());
        QVERIFY(!file.save(texts({QStringLiteral("새 할 일")})));
        // A blocked save is refused before anything is tried, so it does not count as a failed
        // write.
        QVERIFY(!file.writeFailed());
        QVERIFY(QFileInfo(file.path()).isDir());
        QVERIFY(brokenFiles(dir.path()).isEmpty());
    }

    void readOnlyLoadWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("notice"); // the start of it
        QTest::newRow("intact") << QByteArray(R"([{"text":"하나"}])")
                                << QStringLiteral("할 일 폴더에 쓸 수 없어서 읽기 전용으로");
        QTest::newRow("damaged") << QByteArray(R"([{"text":"하나"},42])")
                                 << QStringLiteral("할 일 파일을 읽지 못해 원본 보호를 위해");
    }
    void readOnlyLoadWritesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        write(file.path(), content);
        // Has to come before load, which would otherwise move the damaged file aside and write a
        // new one.
        file.openReadOnly();
        const auto result = file.load();
        QCOMPARE(textsOf(result.todos), QStringList{QStringLiteral("하나")});
        // Only the beginning is compared; it is enough to tell the two notices apart.
        QVERIFY(result.notice && result.notice->startsWith(notice));
        // Read-only mode blocks saves even when the file is intact, and neither case leaves a
        // backup or a file moved aside.
        QVERIFY(file.blocked());
        QVERIFY(!file.save(result.todos));
        QCOMPARE(TestFiles::readAll(file.path()), content);
        QVERIFY(brokenFiles(dir.path()).isEmpty());
        QVERIFY(!QFile::exists(file.backupPath()));
    }

    void failedSaveNamesTheCause_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("problem"); // %1: the file, %2: its folder
        QTest::newRow("folder in the file's place")
            << QStringLiteral("folder") << QStringLiteral("할 일 파일 자리(%1)에 폴더가 있어요.");
        QTest::newRow("no folder")
            << QStringLiteral("gone") << QStringLiteral("할 일 폴더(%2)가 없어요.");
        QTest::newRow("read-only file")
            << QStringLiteral("read-only") << QStringLiteral("할 일 파일(%1)이 읽기 전용이에요.");
        QTest::newRow("full disk")
            << QStringLiteral("full") << QStringLiteral("디스크에 남은 공간이 없어요.");
    }
    void failedSaveNamesTheCause()
    {
        QFETCH(QString, cause);
        QFETCH(QString, problem);
        SmallDisk disk(256 * 1024);
        // Only the full-disk row needs the mount; the others go on without it.
        if (cause == u"full" && !disk.mounted())
            QSKIP("needs root to mount a small file system");
        QTemporaryDir base;
        const QString dir = cause == u"full" ? disk.path() : base.filePath(QStringLiteral("Ruk"));
        QVERIFY(QDir().mkpath(dir));
        TodoFile file(dir, &TestPlatform::fileMover());
        const QByteArray original = encodeTodoList(texts({QStringLiteral("그대로")}));
        write(file.path(), original);
        // The file is loaded while all is still well, so the trouble is first met by the save and
        // not by the load.
        QCOMPARE(file.load().todos.size(), 1);
        if (cause == u"folder") {
            QVERIFY(QFile::remove(file.path()));
            QVERIFY(QDir().mkdir(file.path()));
        } else if (cause == u"gone") {
            QVERIFY(QDir(dir).removeRecursively());
        } else if (cause == u"read-only") {
            // The folder stays writable, so the file itself is the only thing that stands in the
            // way of the save.
            QVERIFY(QFile::setPermissions(file.path(), QFile::ReadOwner));
            // Root may write any file, but not one mounted read-only over itself.
            if (::geteuid() == 0 && !readOnlyMount(file.path()))
                QSKIP("root needs a read-only bind mount, which failed");
        } else {
            QVERIFY(disk.fill());
        }
        QVERIFY(!file.save(texts({QStringLiteral("새것")})));
        // Each text has just one of the two markers. arg() would fill the lowest marker present,
        // so the text with only %2 would get the file where the folder belongs; replace goes by
        // the marker itself.
        QCOMPARE(file.saveProblem().value_or(QString()),
                 QString(problem).replace(u"%1"_s, file.path()).replace(u"%2"_s, dir));
        if (cause == u"read-only" || cause == u"full")
            QCOMPARE(TestFiles::readAll(file.path()), original);
        if (cause == u"full")
            disk.release();
        // The mount has to go before the permissions are put back and the file is saved again, and
        // the temporary folder could not be removed with it in place.
        if (cause == u"read-only" && ::geteuid() == 0)
            QProcess::execute(u"umount"_s, {file.path()});
        // The two causes that can be undone are undone here. The same object must then save again
        // and forget the problem, without a new load.
        if (cause != u"gone" && cause != u"folder") {
            QFile::setPermissions(file.path(), QFile::ReadOwner | QFile::WriteOwner);
            QVERIFY(file.save(texts({QStringLiteral("새것")})));
            QVERIFY(!file.saveProblem());
        }
    }

    void damagedFileThatCannotMoveBlocks()
    {
        QTemporaryDir base;
        const QString dir = deepFolder(base);
        QVERIFY(!dir.isEmpty());
        TodoFile file(dir, &TestPlatform::fileMover());
        // The second element has a number for its text, so the file is damaged but partly
        // readable.
        const QByteArray content = R"([{"text":"읽힘"},{"text":1}])";
        write(file.path(), content);
        const auto result = file.load();
        QCOMPARE(textsOf(result.todos), QStringList{QStringLiteral("읽힘")});
        // No name for the moved file fits into this deep path, so the notice says that saving has
        // stopped instead of naming a copy.
        QCOMPARE(result.notice,
                 QStringLiteral("할 일 파일을 읽지 못해 원본 보호를 위해 저장을 중단했습니다. ") +
                     AppInfo::name() + QStringLiteral("을 다시 실행하십시오."));
        QVERIFY(file.blocked());
        QVERIFY(!file.save(result.todos));
        // The save was refused and not tried, which is why no write counts as failed.
        QVERIFY(!file.writeFailed());
        QCOMPARE(TestFiles::readAll(file.path()), content);
    }

    void killedSaveLeavesAWholeFile()
    {
        QTemporaryDir dir;
        QList<Todo> first, second;
        // The lists are long so that a save takes time and a kill is likely to fall in the middle
        // of one. They differ in every text, so a mixture would match neither.
        for (int i = 0; i < 20000; ++i) {
            first << todo(QStringLiteral("첫째 목록 %1").arg(i));
            second << todo(QStringLiteral("둘째 목록 %1").arg(i));
        }
        QVERIFY(TodoFile(dir.path()).save(first));
        for (int round = 0; round < 4; ++round) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            // The child saves the two lists in turn until it is killed. Should it ever finish,
            // _exit leaves without running destructors, one of which would delete the folder the
            // parent still uses.
            if (child == 0) {
                TodoFile file(dir.path(), &TestPlatform::fileMover());
                file.load();
                for (int i = 0; i < 100000; ++i)
                    file.save(i % 2 ? first : second);
                ::_exit(0);
            }
            // The kill comes after 150, 210, 270 and 330 ms, to catch the child at different
            // points of its work.
            QTest::qSleep(150 + 60 * round);
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            // By now waitpid has returned, so the child is gone and can change nothing during this
            // read. A file cut short would show as a notice.
            const auto result = TodoFile(dir.path()).load();
            QVERIFY(!result.notice);
            QVERIFY(result.todos == first || result.todos == second);
        }
    }

    void failedWriteKeepsOldFile()
    {
        // The temporary file beside "todos.json" cannot be created in this folder.
        QTemporaryDir base;
        const QString dir = deepFolder(base);
        QVERIFY(!dir.isEmpty());
        TodoFile file(dir, &TestPlatform::fileMover());
        const QByteArray content = encodeTodoList(texts({QStringLiteral("그대로")}));
        write(file.path(), content);
        QCOMPARE(file.load().todos.size(), 1);
        // Here the file was read in full and only the writing fails. Saves are therefore not
        // blocked, and a later one may still succeed.
        QVERIFY(!file.save(texts({QStringLiteral("새것")})));
        QVERIFY(file.writeFailed());
        QCOMPARE(TestFiles::readAll(file.path()), content);
        QVERIFY(!file.blocked());
    }

    void fullDiskFailsTheSaveAndKeepsBothFiles_data()
    {
        QTest::addColumn<int>("count"); // to-dos in the list saved onto the full disk
        QTest::addColumn<bool>("backupDue");
        QTest::addColumn<bool>("platformWriter"); // else Qt's, as without a mover
        // Under about 16 KiB a buffered write reports success and fails only when flushed.
        QTest::newRow("small list") << 3 << false << true;
        QTest::newRow("small list, backup due") << 3 << true << true;
        QTest::newRow("large list") << 400 << false << true;
        QTest::newRow("large list, backup due") << 400 << true << true;
        QTest::newRow("small list, Qt's writer") << 3 << true << false;
    }
    void fullDiskFailsTheSaveAndKeepsBothFiles()
    {
        QFETCH(int, count);
        QFETCH(bool, backupDue);
        QFETCH(bool, platformWriter);
        SmallDisk disk(512 * 1024);
        if (!disk.mounted())
            QSKIP("needs root to mount a small file system");
        // Without a mover the file falls back on Qt's writer, which has to meet the same demands
        // on a full disk.
        TodoFile file(disk.path(), platformWriter ? &TestPlatform::fileMover() : nullptr);
        QList<Todo> list;
        for (int i = 0; i < count; ++i)
            list << todo(QStringLiteral("할 일 %1").arg(i));
        const QByteArray original = encodeTodoList(list);
        const QByteArray oldBackup = encodeTodoList(texts({QStringLiteral("어제의 백업")}));
        write(file.path(), original);
        write(file.backupPath(), oldBackup);
        // A backup from yesterday is due for renewal at the next save, one from today is not. This
        // decides whether the save has to write one file or two.
        setModified(file.backupPath(), QDateTime::currentDateTime().addDays(backupDue ? -1 : 0));
        QCOMPARE(file.load().todos.size(), count);

        // The disk is filled only after the load, so that the old content has been read and is
        // known to be good.
        QVERIFY(disk.fill());
        list.prepend(todo(QStringLiteral("가득 찬 디스크에 쓴 할 일")));
        QVERIFY(!file.save(list));
        QVERIFY(file.writeFailed());
        QCOMPARE(TestFiles::readAll(file.path()), original);
        // Holds for a due backup too: replacing it in a way that fails halfway would lose
        // yesterday's copy with nothing gained.
        QCOMPARE(TestFiles::readAll(file.backupPath()), oldBackup);
        // The full list of names shows that no temporary file and no lock is left behind, to take
        // up room on a disk that has none. Apart from the filler only the two files may be there.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral(".filler"), QStringLiteral("todos.backup.json"),
                              QStringLiteral("todos.json")}));

        // With room again the same save goes through, and a due backup keeps the old content.
        disk.release();
        QVERIFY(file.save(list));
        QVERIFY(!file.writeFailed());
        QCOMPARE(TestFiles::readAll(file.path()), encodeTodoList(list));
        // The failed try must not use up the day's backup. When one was due, it now takes the
        // content from before the save; otherwise it stays as it was.
        QCOMPARE(TestFiles::readAll(file.backupPath()), backupDue ? original : oldBackup);
    }

    void unknownMembersSurviveEverySave_data()
    {
        QTest::addColumn<QByteArray>("text"); // the to-do's text as JSON; some need Qt's parser
        QTest::addColumn<QByteArray>("lead"); // what stands before the list
        // With two marks, one remains after the first has been skipped, so positions in the text
        // and in the raw bytes can drift apart if it is not counted.
        const QByteArray twoMarks = "\xEF\xBB\xBF\xEF\xBB\xBF";
        QTest::newRow("read by simdjson") << QByteArray(R"("고칠 할 일")") << QByteArray();
        QTest::newRow("read by Qt (a lone surrogate)")
            << QByteArray(R"("고칠 \udc00")") << QByteArray();
        QTest::newRow("after two byte order marks") << QByteArray(R"("고칠 할 일")") << twoMarks;
        QTest::newRow("after two byte order marks, read by Qt")
            << QByteArray(R"("고칠 \udc00")") << twoMarks;
    }
    void unknownMembersSurviveEverySave()
    {
        // A later version's members, written with its own spacing and number forms.
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, lead);
        // Each member has a form that reading and writing again would change: 1E+2, 2.50, -0, a
        // number beyond 64 bits, line breaks and odd blanks inside an object, an escaped letter in
        // a key.
        const QList<QByteArray> members{
            R"("aFirst": 1E+2)",
            R"("nested": {"when" :  [1, 2.50, -0],
                  "note": "\u00e9\n"})",
            R"("recurrence": {"every": "day"})",
            R"("big": 123456789012345678901234567890)",
            R"("zLast": null)",
            R"("k\u0065y": "escaped key")",
        };
        const QByteArray document = lead + "[\n  {\"text\": " + text + ", " + members.join(",\n ") +
                                    R"(, "id": "0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B"},
  {"text": "둘째", "zLast": false}
]
)";
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        write(file.path(), document);
        QList<Todo> todos = file.load().todos;
        QCOMPARE(todos.size(), 2);
        // Two saves from a single load: the members have to outlast the first and be there for the
        // second.
        for (int round = 0; round < 2; ++round) {
            // Both to-dos are changed, so what is saved is a new document and not the old bytes
            // again.
            todos[0].done = !todos[0].done;
            todos[1].text += u'!';
            QVERIFY(file.save(todos));
            const QByteArray saved = TestFiles::readAll(file.path());
            for (const QByteArray& member : members)
                QVERIFY2(saved.contains(member), member.constData());
            // Both to-dos have a zLast with different values; each must keep its own.
            QVERIFY(saved.contains(R"("zLast": false)"));
            TodoFile again(dir.path(), &TestPlatform::fileMover());
            // The saved file has to be intact for a new reader, which also shows that the copied
            // members did not break the JSON around them.
            const auto reread = again.load();
            QVERIFY(!reread.notice);
            QCOMPARE(reread.todos.size(), 2);
            QCOMPARE(reread.todos[0].done, todos[0].done);
        }
    }

    void outsideChangeIsReadOnce()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        QVERIFY(file.save(texts({QStringLiteral("우리")})));
        // What this object saved itself is known to it and does not count as a change from
        // outside.
        QVERIFY(!file.readIfChanged(true));
        // The same bytes written again (times changed, content not) are no change.
        write(file.path(), TestFiles::readAll(file.path()));
        QVERIFY(!file.readIfChanged(true));

        // A change is decided by content, so new bytes are reported once. Having been handed out,
        // they are the known state, and the next call finds nothing new.
        write(file.path(), encodeTodoList(texts({QStringLiteral("그들의 것")})));
        const auto outside = file.readIfChanged(true);
        QVERIFY(outside && outside->complete);
        QCOMPARE(textsOf(outside->todos), QStringList{QStringLiteral("그들의 것")});
        QVERIFY(!file.readIfChanged(true));
    }

    void damagedOutsideChangeIsMovedAsideOnlyBeforeASave()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        QVERIFY(file.save(texts({QStringLiteral("우리")})));
        const QByteArray damaged = R"([{"text":"읽힘"},42])";
        write(file.path(), damaged);
        // From the watch it may be a write still under way.
        QVERIFY(!file.readIfChanged(false));
        QVERIFY(brokenFiles(dir.path()).isEmpty());

        // Before a save there is no more waiting, since the save would replace the file. The
        // damaged one is moved aside first, and the result says that it is incomplete and under
        // what name it was kept.
        const auto outside = file.readIfChanged(true);
        QVERIFY(outside && !outside->complete);
        QCOMPARE(textsOf(outside->todos), QStringList{QStringLiteral("읽힘")});
        QCOMPARE(brokenFiles(dir.path()), QStringList{outside->brokenName});
        QCOMPARE(TestFiles::readAll(dir.filePath(outside->brokenName)), damaged);

        // Without a way to move it, nothing is written over it.
        TodoFile unmovable(dir.path());
        // The damaged file was moved away above, so this save puts a good one in its place for the
        // second part.
        QVERIFY(unmovable.save(texts({QStringLiteral("우리")})));
        write(unmovable.path(), damaged);
        // Nothing is returned although the file did change: the damage could not be put aside, so
        // the object blocks itself and holds a notice ready instead.
        QVERIFY(!unmovable.readIfChanged(true));
        QVERIFY(unmovable.blocked() && unmovable.blockedNotice());
        QVERIFY(!unmovable.save(texts({QStringLiteral("우리")})));
        QCOMPARE(TestFiles::readAll(unmovable.path()), damaged);
    }

    void writeFailedClearsOnNextGoodSave()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        file.load();
        Todo bad = todo(QStringLiteral("날짜 없음"));
        // An invalid date makes encodeTodoList give nothing, so this save fails without any
        // trouble on the disk, and no file is made.
        bad.createdAt = QDateTime();
        QVERIFY(!file.save({bad}));
        QVERIFY(file.writeFailed());
        QVERIFY(!QFile::exists(file.path()));
        // The same object saves a good list and clears the mark, so one failure does not last.
        QVERIFY(file.save(texts({QStringLiteral("좋음")})));
        QVERIFY(!file.writeFailed());
    }

    void backupOncePerDay()
    {
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        const QByteArray original = encodeTodoList(texts({QStringLiteral("원본")}));
        write(file.path(), original);
        file.load();

        // There is no backup yet, so the first save makes one from the content that was loaded.
        // The second save of the same day must not replace it with the first save's content.
        QVERIFY(file.save(texts({QStringLiteral("첫 저장")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), original);
        QVERIFY(file.save(texts({QStringLiteral("둘째 저장")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), original);

        // The next day the backup takes the content as it stood before that day's first save.
        const QByteArray beforeToday = TestFiles::readAll(file.path());
        // Setting the backup's date back by a day has the same effect as waiting for tomorrow.
        setModified(file.backupPath(), QDateTime::currentDateTime().addDays(-1));
        QVERIFY(file.save(texts({QStringLiteral("다음 날")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), beforeToday);
        // The backup holds older content but has to carry today's date. With the old file's time
        // on it, each further save of the day would count it as due again.
        QCOMPARE(QFileInfo(file.backupPath()).lastModified().date(), QDate::currentDate());
        QVERIFY(file.save(texts({QStringLiteral("다음 날 또")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), beforeToday);
    }

    void backupDayFollowsTheClock()
    {
        // The day changes by the clock the file was given, not by the system's own.
        QTemporaryDir dir;
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The clock reads the variable by reference, so changing it later moves the time the file
        // sees. It is declared first and so outlives the file that uses it.
        TodoFile file(dir.path(), &TestPlatform::fileMover(), [&now] { return now; });
        const QByteArray original = encodeTodoList(texts({QStringLiteral("원본")}));
        write(file.path(), original);
        file.load();
        QVERIFY(file.save(texts({QStringLiteral("첫 저장")})));
        QVERIFY(file.save(texts({QStringLiteral("둘째 저장")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), original);

        // Only the given clock moves on. The backup's own time is still the system's today, which
        // is now a day behind, so it is due.
        now = now.addDays(1);
        const QByteArray beforeTomorrow = TestFiles::readAll(file.path());
        QVERIFY(file.save(texts({QStringLiteral("다음 날")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), beforeTomorrow);
    }

    void failedSaveLeavesTheBackup()
    {
        // A folder took the file's place: there is nothing good on the disk to back up, the
        // write fails, and the backup keeps what it had.
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        const QByteArray original = encodeTodoList(texts({QStringLiteral("원본")}));
        const QByteArray backup = encodeTodoList(texts({QStringLiteral("어제")}));
        write(file.path(), original);
        write(file.backupPath(), backup);
        // Makes the backup due, so that only the failed write keeps it from being replaced.
        setModified(file.backupPath(), QDateTime::currentDateTime().addDays(-1));
        file.load();
        QVERIFY(QFile::remove(file.path()));
        QVERIFY(QDir().mkdir(file.path()));
        QVERIFY(!file.save(texts({QStringLiteral("새것")})));
        QVERIFY(file.writeFailed());
        QCOMPARE(TestFiles::readAll(file.backupPath()), backup);
    }

    void backupDayIsTheLocalDay()
    {
        // A zone whose date now differs from the UTC date, at least an hour from its midnight.
        const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
        // Etc/GMT+12 is twelve hours behind UTC, since these names turn the sign round, and
        // Kiritimati is fourteen ahead. At 10:59 UTC the first has 22:59 of the day before; at
        // 11:00 UTC the second has 01:00 of the next day. An hour is thus left before the date
        // could change during the test.
        QVERIFY(useZone(utcHour < 11 ? "Etc/GMT+12" : "Pacific/Kiritimati"));
        QVERIFY(QDate::currentDate() != QDateTime::currentDateTimeUtc().date());

        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        write(file.path(), encodeTodoList(texts({QStringLiteral("원본")})));
        file.load();
        write(file.backupPath(), "[]");
        // Half a minute past local midnight still counts as today, so no new backup is due. Twelve
        // hours behind UTC, counting by UTC dates would put it on the day before now and replace
        // it.
        setModified(file.backupPath(), QDateTime(QDate::currentDate(), QTime(0, 0, 30)));
        QVERIFY(file.save(texts({QStringLiteral("오늘")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), QByteArray("[]"));

        // The last minute of the local yesterday makes the backup due. Fourteen hours ahead of
        // UTC, this minute and now share one UTC date, so counting by UTC would leave the old
        // backup in place.
        setModified(file.backupPath(), QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59)));
        const QByteArray beforeSave = TestFiles::readAll(file.path());
        QVERIFY(file.save(texts({QStringLiteral("또")})));
        QCOMPARE(TestFiles::readAll(file.backupPath()), beforeSave);
    }

    void backupFromLastIntactRead()
    {
        // An intact file read at start is known good; a stale backup is replaced by it.
        QTemporaryDir dir;
        TodoFile file(dir.path(), &TestPlatform::fileMover());
        // The spacing is not the writer's own, so the comparison below shows that the backup takes
        // the bytes as they were read and not a newly written version.
        const QByteArray original = R"([{"text":"손으로 쓴 파일"}])";
        write(file.path(), original);
        write(file.backupPath(), "[]");
        setModified(file.backupPath(), QDateTime::currentDateTime().addDays(-3));
        QCOMPARE(file.load().todos.size(), 1);
        // Even a save that deletes everything leaves the earlier content in the backup, from where
        // it can still be fetched.
        QVERIFY(file.save({}));
        QCOMPARE(TestFiles::readAll(file.backupPath()), original);
        QCOMPARE(TestFiles::readAll(file.path()), QByteArray("[\n]\n"));
    }
};

// Runs the tests with a core application object and without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestTodoFile)
#include "tst_TodoFile.moc"
