// iCalendar export and import of the to-do file, with the real file writer.
#include "core/sync/SyncState.h"
#include "core/sync/VTodo.h"
#include "core/todos/TodoJson.h"
#include "platform/FileMover.h"
#include "sync/Transfer.h"

#include "TestZone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Text ending in Z is read as UTC. Without the Z Qt would take it as local time, and toUTC would
// then shift it by the zone's offset, so each literal here carries one.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate).toUTC();
}

// Opening with WriteOnly truncates what was there, and the file is closed when `file` goes out of
// scope, so a read after this call sees the whole content. QVERIFY returns from this helper alone:
// by default the calling test runs on after a failed open, though it is marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty bytes as an empty one; a test that must tell
// them apart asks QFile::exists, as refusesWhatIsNoTaskFile does.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<Todo> todosIn(const QTemporaryDir& dir)
{
    QList<Todo> todos;
    for (const auto& e : TodoJson::readList(readFile(dir.filePath(QStringLiteral("todos.json"))))
                             .value_or(TodoJson::Elements{}))
        todos.append(e.value_or(Todo{}));
    return todos;
}

// `n` makes both the id and the creation time differ: 1 gives an id ending in 0001 and 00:00:01
// UTC. It must be a single digit, since a second one would make the UUID text too long and
// QUuid::fromString would return a null id.
Todo todo(const char* text, int n)
{
    Todo t;
    t.id = QUuid::fromString(QStringLiteral("20000000-0000-4000-8000-00000000000%1").arg(n));
    t.text = QString::fromUtf8(text);
    t.createdAt = utc("2025-03-01T00:00:00Z").addSecs(n);
    return t;
}

// The raw string has bare line feeds, and iCalendar lines end in CRLF, hence the replace. The due
// time is 09:00 in Berlin on 1 March, before the last Sunday of March, so the STANDARD offset of
// +0100 applies and the moment is 08:00 UTC.
const QByteArray foreignFile = QByteArray(R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Desktop calendar//EN
BEGIN:VTIMEZONE
TZID:Europe/Berlin
BEGIN:STANDARD
DTSTART:19701025T030000
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700329T020000
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
END:DAYLIGHT
END:VTIMEZONE
BEGIN:VEVENT
UID:event-1
DTSTART:20250301T090000Z
SUMMARY:not a to-do
END:VEVENT
BEGIN:VTODO
UID:desk-1
DTSTAMP:20250101T000000Z
SUMMARY:Steuer
DUE;TZID=Europe/Berlin:20250301T090000
END:VTODO
BEGIN:VTODO
UID:desk-2
DTSTAMP:20250101T000000Z
SUMMARY:Fertig
STATUS:COMPLETED
END:VTODO
END:VCALENDAR
)")
                                   .replace("\n", "\r\n");

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    // Seoul is nine hours ahead of UTC, so a time read in the wrong zone cannot match by luck:
    // 09:00 in Berlin is 08:00 UTC, while the same digits taken as local time would be 00:00 UTC.
    void initTestCase() { QVERIFY(useZone("Asia/Seoul")); }

    // Out and in again: the same to-dos; in a second time: nothing doubled.
    void exportThenImportKeepsEveryTodoOnce()
    {
        const auto mover = FileMover::create();
        QTemporaryDir one, two;
        // The comma and semicolon have to be escaped in an iCalendar text value, so the comparison
        // after the import also shows that the escaping was undone.
        Todo open = todo("회의 준비, 자료; 출력", 1);
        open.remindAt = utc("2025-03-02T09:00:00Z");
        Todo done = todo("끝난 일", 2);
        done.done = true;
        done.doneAt = utc("2025-03-03T10:00:00Z");
        writeFile(one.filePath(QStringLiteral("todos.json")), encodeTodoList({open, done}));
        const QString ics = one.filePath(QStringLiteral("all.ics"));
        QVERIFY(exportTodos(one.path(), ics, *mover).ok);
        QCOMPARE(readFile(ics).count("BEGIN:VTODO"), 2);

        QVERIFY(importTodos(two.path(), ics, *mover).ok);
        QCOMPARE(todosIn(two), (QList<Todo>{open, done}));
        const TransferOutcome again = importTodos(two.path(), ics, *mover);
        QVERIFY(again.ok);
        QCOMPARE(todosIn(two).size(), 2);
    }

    // Another app's file: its to-dos arrive with their times in UTC, its events do not, and
    // what is here already stays as it is.
    void importsAnotherAppsFile()
    {
        const auto mover = FileMover::create();
        QTemporaryDir dir;
        const Todo mine = todo("내 것", 1);
        writeFile(dir.filePath(QStringLiteral("todos.json")), encodeTodoList({mine}));
        const QString ics = dir.filePath(QStringLiteral("other.ics"));
        writeFile(ics, foreignFile);
        const TransferOutcome result = importTodos(dir.path(), ics, *mover);
        QVERIFY2(result.ok, qPrintable(result.message));
        const QList<Todo> todos = todosIn(dir);
        // One to-do of its own plus the two VTODOs; the VEVENT adds nothing. Ours being last shows
        // that imported ones go in front.
        QCOMPARE(todos.size(), 3);
        QCOMPARE(todos.last(), mine);
        // The checks in the loop run just for matching texts, so without these flags the test
        // would pass if neither to-do had arrived with its text.
        bool sawDue = false, sawDone = false;
        for (const Todo& t : todos) {
            if (t.text == u"Steuer") {
                QCOMPARE(t.remindAt.value_or(QDateTime()), utc("2025-03-01T08:00:00Z"));
                sawDue = true;
            }
            if (t.text == u"Fertig")
                sawDone = t.done;
        }
        QVERIFY(sawDue && sawDone);
    }

    // A to-do the sync knows is exported with what other apps stored on it.
    void exportKeepsOtherAppsProperties()
    {
        const auto mover = FileMover::create();
        QTemporaryDir dir;
        Todo t = todo("폰의 할 일", 1);
        const QString uid = SyncIds::uidForId(t.id);
        QByteArray resource =
            VTodo::write(syncItemFromTodo(t, uid), {}, utc("2025-03-01T00:00:00Z"));
        // The added property has a colon inside a quoted parameter and an escaped semicolon in its
        // value. Cutting the line at its first colon, or unescaping the value without escaping it
        // again, would change it and fail the check below.
        resource.replace("END:VTODO", "X-PHONE;X-P=\"a:b\":keep\\;me\r\nEND:VTODO");
        SyncState state;
        state.collection = QStringLiteral("http://127.0.0.1/c/");
        state.entries.insert(uid, {QStringLiteral("/c/x.ics"), QStringLiteral("1"), resource});
        writeFile(dir.filePath(QStringLiteral("sync-state.json")), state.encode());
        t.text = QStringLiteral("고친 글");
        writeFile(dir.filePath(QStringLiteral("todos.json")), encodeTodoList({t}));
        const QString ics = dir.filePath(QStringLiteral("all.ics"));
        QVERIFY(exportTodos(dir.path(), ics, *mover).ok);
        const QByteArray text = readFile(ics);
        QVERIFY(text.contains("\r\nX-PHONE;X-P=\"a:b\":keep\\;me\r\n"));
        QVERIFY(text.contains("SUMMARY:고친 글"));
    }

    void hostileFiles_data()
    {
        const auto calendar = [](const QByteArray& body) {
            return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n" + body + "END:VCALENDAR\r\n";
        };
        const auto vtodo = [](const QByteArray& uid, const QByteArray& summary) {
            return "BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + summary + "\r\nEND:VTODO\r\n";
        };
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        // `added` counts beyond the one to-do already present, and `said` is a prefix of the
        // expected message; left empty it matches any, and hostileFiles then just asks that there
        // is one.
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("said");
        QByteArray many;
        for (int i = 0; i < 3000; ++i)
            many += vtodo("many-" + QByteArray::number(i), "할 일 " + QByteArray::number(i));
        QTest::newRow("thousands of to-dos")
            << calendar(many) << true << 3000 << QStringLiteral("할 일 3000개를 가져왔어요");
        // libical takes minutes over a line of tens of megabytes; this one alone takes seconds.
        QTest::newRow("a line of megabytes beside a good to-do")
            << calendar(vtodo("long", QByteArray(8 << 20, 'a')) + vtodo("good", "좋은 할 일"))
            << true << 1
            << QStringLiteral("할 일 1개를 가져왔어요 (읽지 못한 할 일 1개는 건너뛰었어요)");
        // The bytes FF and FE occur in no valid UTF-8, yet the to-do is expected to arrive, not to
        // be skipped.
        QTest::newRow("invalid UTF-8") << calendar(vtodo("bad", "깨진 \xff\xfe 글자")) << true << 1
                                       << QStringLiteral("할 일 1개를 가져왔어요");
        QTest::newRow("only unreadable to-dos")
            << calendar(vtodo("", "UID 없음")) << false << 0
            << QStringLiteral("이 파일의 할 일을 하나도 읽지 못했어요 (읽지 못한 할 일 1개는 "
                              "건너뛰었어요)");
        QTest::newRow("deeply nested components")
            << calendar(QByteArray("BEGIN:VTODO\r\n").repeated(20000) +
                        QByteArray("END:VTODO\r\n").repeated(20000))
            << false << 0 << QString();
    }

    // Whatever a file holds: a Korean line, the to-dos here stay, the readable ones arrive.
    void hostileFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(int, added);
        QFETCH(QString, said);
        const auto mover = FileMover::create();
        QTemporaryDir dir;
        const Todo here = todo("원래 있던 할 일", 1);
        writeFile(dir.filePath(QStringLiteral("todos.json")), encodeTodoList({here}));
        const QString ics = dir.filePath(QStringLiteral("in.ics"));
        writeFile(ics, file);
        const TransferOutcome outcome = importTodos(dir.path(), ics, *mover);
        QCOMPARE(outcome.ok, ok);
        QVERIFY2(outcome.message.startsWith(said) && !outcome.message.isEmpty(),
                 qPrintable(outcome.message));
        const QList<Todo> after = todosIn(dir);
        // The to-do written above plus the new ones: 3001 for the row of thousands, 1 where
        // nothing was readable.
        QCOMPARE(after.size(), 1 + added);
        QVERIFY(after.contains(here));
    }

    void exportTargets_data()
    {
        QTest::addColumn<QByteArray>("there"); // what the target holds; empty: a folder
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("said");
        const QString refused = QStringLiteral("iCalendar 파일이 아닌 ");
        QTest::newRow("an earlier export")
            << QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n") << false << true
            << QStringLiteral("할 일 1개를 내보냈어요");
        QTest::newRow("somebody's document") << QByteArray("내 문서") << false << false << refused;
        QTest::newRow("a link to somebody's document")
            << QByteArray("내 문서") << true << false << refused;
        QTest::newRow("a folder") << QByteArray() << false << false
                                  << QStringLiteral("파일에 쓰지 못했어요");
    }

    // A mistyped name destroys nothing: only a calendar file is replaced.
    void exportTargets()
    {
        QFETCH(QByteArray, there);
        QFETCH(bool, throughLink);
        QFETCH(bool, ok);
        QFETCH(QString, said);
        const auto mover = FileMover::create();
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("todos.json")), encodeTodoList({todo("하나", 1)}));
        const QString real = dir.filePath(QStringLiteral("there"));
        if (there.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("there")));
        else
            writeFile(real, there);
        const QString target = throughLink ? dir.filePath(QStringLiteral("link.ics")) : real;
        if (throughLink)
            QVERIFY(QFile::link(real, target));
        const TransferOutcome outcome = exportTodos(dir.path(), target, *mover);
        QCOMPARE(outcome.ok, ok);
        QVERIFY2(outcome.message.startsWith(said), qPrintable(outcome.message));
        // Reads the real file even in the link case, so that a write which followed the link would
        // show. The folder row has no bytes to compare.
        if (!ok && !there.isEmpty())
            QCOMPARE(readFile(real), there);
        if (ok)
            QVERIFY(readFile(target).contains("SUMMARY:하나"));
    }

    void importsNoDeviceOrFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("an endless device") << QStringLiteral("/dev/zero");
        QTest::newRow("a folder") << QStringLiteral("/");
    }

    // Read into memory only a file: /dev/zero once filled the memory until the system ended it.
    void importsNoDeviceOrFolder()
    {
        QFETCH(QString, path);
        const auto mover = FileMover::create();
        QTemporaryDir dir;
        const TransferOutcome outcome = importTodos(dir.path(), path, *mover);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, QStringLiteral("파일을 열 수 없어요: ") + path);
    }

    void refusesWhatIsNoTaskFile()
    {
        const auto mover = FileMover::create();
        QTemporaryDir dir;
        const QString ics = dir.filePath(QStringLiteral("x.ics"));
        writeFile(ics, "not a calendar");
        QVERIFY(!importTodos(dir.path(), ics, *mover).ok);
        QVERIFY(!importTodos(dir.path(), dir.filePath(QStringLiteral("missing.ics")), *mover).ok);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("todos.json"))));
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_Transfer.moc"
