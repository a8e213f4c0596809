// iCalendar export and import of the to-do file, with the real file writer.
#include "core/sync/SyncState.h"
#include "core/sync/VTodo.h"
#include "core/todos/TodoJson.h"
#include "platform/FileMover.h"
#include "sync/Transfer.h"

#include "TestZone.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate).toUTC();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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

Todo todo(const char* text, int n)
{
    Todo t;
    t.id = QUuid::fromString(QStringLiteral("20000000-0000-4000-8000-00000000000%1").arg(n));
    t.text = QString::fromUtf8(text);
    t.createdAt = utc("2025-03-01T00:00:00Z").addSecs(n);
    return t;
}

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
    void initTestCase() { QVERIFY(useZone("Asia/Seoul")); }

    // Out and in again: the same to-dos; in a second time: nothing doubled.
    void exportThenImportKeepsEveryTodoOnce()
    {
        const auto mover = FileMover::create();
        QTemporaryDir one, two;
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
        QCOMPARE(todos.size(), 3);
        QCOMPARE(todos.last(), mine);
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

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_Transfer.moc"
