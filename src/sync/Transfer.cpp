#include "sync/Transfer.h"

#include "core/sync/SyncState.h"
#include "core/sync/VCalendar.h"
#include "core/sync/VTodo.h"
#include "platform/FileMover.h"
#include "sync/LocalTodos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

TransferOutcome outcome(bool ok, const QString& message)
{
    return {ok, message};
}

QDateTime now()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

// Far above any list of to-dos (10,000 of them export to a few megabytes); a device or a
// file of gigabytes is refused before it is read into memory.
constexpr qint64 largestImport = 256 << 20;

// An earlier export or another app's calendar, which an export may replace; anything else in
// its place is somebody's file that a mistyped name must not destroy.
bool isCalendarFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray start = file.read(64);
    if (start.startsWith("\xef\xbb\xbf"))
        start.remove(0, 3);
    return start.trimmed().toUpper().startsWith("BEGIN:VCALENDAR");
}

} // namespace

TransferOutcome exportTodos(const QString& dataDir, const QString& file, const FileMover& mover)
{
    const LocalTodos local = LocalTodos::read(dataDir);
    if (!local.error.isEmpty())
        return outcome(false, local.error);
    const SyncState state =
        SyncState::decode(readWholeFile(QDir(dataDir).filePath(QStringLiteral("sync-state.json"))))
            .value_or(SyncState{});
    const QFileInfo target(file);
    if (target.isFile() && target.size() > 0 && !isCalendarFile(file))
        return outcome(false, QStringLiteral("iCalendar 파일이 아닌 %1이(가) 이미 있어서 덮어쓰지 "
                                             "않았어요")
                                  .arg(file));
    QHash<QUuid, QString> uidOf;
    for (auto it = state.entries.begin(); it != state.entries.end(); ++it)
        uidOf.insert(SyncIds::idForUid(it.key()), it.key());

    QList<QByteArray> resources;
    for (const Todo& todo : local.todos) {
        const QString uid = uidOf.value(todo.id, SyncIds::uidForId(todo.id));
        const QByteArray known = state.entries.value(uid).resource;
        SyncItem item = syncItemFromTodo(todo, uid);
        if (const auto read = VTodo::read(known)) {
            if (!item.guide)
                item.guide = read->item.guide;
            if (!VTodo::isRule(item.repeat))
                item.repeat = read->item.repeat;
        }
        resources.append(VTodo::write(item, known, now()));
    }
    if (!mover.replace(file, VCalendar::join(resources)))
        return outcome(false, QStringLiteral("파일에 쓰지 못했어요: ") + file);
    return outcome(true, QStringLiteral("할 일 %1개를 내보냈어요").arg(local.todos.size()));
}

TransferOutcome importTodos(const QString& dataDir, const QString& file, const FileMover& mover)
{
    // Not a folder, a pipe that never ends or a device: a file, of a size a list can have.
    const QFileInfo info(file);
    if (info.isFile() && info.size() > largestImport)
        return outcome(false, QStringLiteral("파일이 너무 커요 (%1 MB 넘음): %2")
                                  .arg(QString::number(largestImport >> 20), file));
    bool exists = false;
    const QByteArray text = info.isFile() ? readWholeFile(file, &exists) : QByteArray();
    if (!exists)
        return outcome(false, QStringLiteral("파일을 열 수 없어요: ") + file);
    const QList<QByteArray> resources = VCalendar::split(text);
    if (resources.isEmpty())
        return outcome(false, QStringLiteral("이 파일에는 할 일이 없어요"));

    const LocalTodos local = LocalTodos::read(dataDir);
    if (!local.error.isEmpty())
        return outcome(false, local.error);
    QSet<QUuid> known;
    for (const Todo& todo : local.todos)
        known.insert(todo.id);
    QList<Todo> added;
    qsizetype unreadable = 0;
    for (const QByteArray& resource : resources) {
        const auto read = VTodo::read(resource);
        if (!read) {
            ++unreadable;
            continue;
        }
        Todo todo = todoFromSyncItem(read->item);
        if (known.contains(todo.id))
            continue;
        known.insert(todo.id);
        added.append(todo);
    }
    // A to-do left out is said, so that nobody takes the import for the whole file.
    const QString leftOut =
        unreadable == 0 ? QString()
                        : QStringLiteral(" (읽지 못한 할 일 %1개는 건너뛰었어요)").arg(unreadable);
    if (unreadable == resources.size())
        return outcome(false, QStringLiteral("이 파일의 할 일을 하나도 읽지 못했어요") + leftOut);
    if (added.isEmpty())
        return outcome(true, QStringLiteral("새 할 일이 없어요") + leftOut);
    if (const QString error = local.replace(added + local.todos, mover); !error.isEmpty())
        return outcome(false, error);
    return outcome(true, QStringLiteral("할 일 %1개를 가져왔어요").arg(added.size()) + leftOut);
}
