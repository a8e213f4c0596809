#include "sync/Transfer.h"

#include "core/sync/SyncState.h"
#include "core/sync/VCalendar.h"
#include "core/sync/VTodo.h"
#include "platform/FileMover.h"
#include "sync/LocalTodos.h"

#include <QDir>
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

} // namespace

TransferOutcome exportTodos(const QString& dataDir, const QString& file, const FileMover& mover)
{
    const LocalTodos local = LocalTodos::read(dataDir);
    if (!local.error.isEmpty())
        return outcome(false, local.error);
    const SyncState state =
        SyncState::decode(readWholeFile(QDir(dataDir).filePath(QStringLiteral("sync-state.json"))))
            .value_or(SyncState{});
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
    bool exists = false;
    const QByteArray text = readWholeFile(file, &exists);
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
    for (const QByteArray& resource : resources) {
        const auto read = VTodo::read(resource);
        if (!read)
            continue;
        Todo todo = todoFromSyncItem(read->item);
        if (known.contains(todo.id))
            continue;
        known.insert(todo.id);
        added.append(todo);
    }
    if (added.isEmpty())
        return outcome(true, QStringLiteral("새 할 일이 없어요"));
    if (const QString error = local.replace(added + local.todos, mover); !error.isEmpty())
        return outcome(false, error);
    return outcome(true, QStringLiteral("할 일 %1개를 가져왔어요").arg(added.size()));
}
