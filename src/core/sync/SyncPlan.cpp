#include "core/sync/SyncPlan.h"

#include "core/sync/Merge.h"
#include "core/sync/VTodo.h"

#include <QHash>
#include <QSet>

namespace {

// An unreadable resource gives nothing, so an unreadable base is merged as if there were none.
std::optional<SyncItem> readItem(const QByteArray& resource)
{
    const auto read = VTodo::read(resource);
    return read ? std::optional<SyncItem>(read->item) : std::nullopt;
}

QString conflictNotice(const QString& text)
{
    return QStringLiteral("다른 기기에서 같은 할 일을 다르게 고쳐서 둘 다 남겼어요: ") + text;
}

} // namespace

SyncPlan planSync(const SyncInput& input)
{
    SyncPlan plan;
    plan.todos = input.todos;

    // The UID each to-do is known by: the server's or the state's where one names its id.
    QHash<QUuid, QString> uidOf;
    for (auto it = input.state.entries.begin(); it != input.state.entries.end(); ++it)
        uidOf.insert(SyncIds::idForUid(it.key()), it.key());
    // Inserted after the state, so the server's spelling wins for the same id. Without this map a
    // UUID the server writes in lower case would be looked up in upper case, and one to-do would
    // be taken for two.
    for (auto it = input.remote.begin(); it != input.remote.end(); ++it)
        uidOf.insert(SyncIds::idForUid(it.key()), it.key());
    QMap<QString, qsizetype> localIndex;
    for (qsizetype i = 0; i < plan.todos.size(); ++i) {
        const QUuid id = plan.todos[i].id;
        const QString uid = uidOf.value(id, SyncIds::uidForId(id));
        // Of several to-dos with the same id the first is indexed; the others stay in the list but
        // take no part in the merge.
        if (!localIndex.contains(uid))
            localIndex.insert(uid, i);
    }

    bool anyKnownOnServer = false;
    for (auto it = input.state.entries.begin(); it != input.state.entries.end(); ++it)
        anyKnownOnServer |= input.remote.contains(it.key());
    // One known UID still on the server is enough to make this false: with five entries in the
    // state and one of them left, the other four count as deletions. An empty state is a first
    // sync, not an emptied server.
    plan.serverWasEmptied = !input.state.entries.isEmpty() && !anyKnownOnServer;
    if (plan.serverWasEmptied && !plan.todos.isEmpty())
        plan.notices.append(
            QStringLiteral("서버가 비어 있어서 이 컴퓨터의 할 일 %1개를 다시 올렸어요.")
                .arg(plan.todos.size()));

    QSet<QString> uids;
    for (auto it = localIndex.begin(); it != localIndex.end(); ++it)
        uids.insert(it.key());
    for (auto it = input.remote.begin(); it != input.remote.end(); ++it)
        uids.insert(it.key());
    for (auto it = input.state.entries.begin(); it != input.state.entries.end(); ++it)
        uids.insert(it.key());
    // The iteration order of a QSet is not fixed; sorting makes the same input give the same order
    // of requests and notices.
    QStringList order(uids.begin(), uids.end());
    order.sort();

    QSet<qsizetype> removedLocally;
    QList<Todo> added;
    for (const QString& uid : order) {
        const auto inState = input.state.entries.find(uid);
        // After an emptied server the base is withheld on purpose: with it, a to-do absent there
        // would look deleted, without it, one that was never sent.
        const SyncEntry* baseEntry =
            plan.serverWasEmptied || inState == input.state.entries.end() ? nullptr : &*inState;
        const auto onServer = input.remote.find(uid);
        const SyncEntry* remoteEntry = onServer == input.remote.end() ? nullptr : &*onServer;
        std::optional<VTodo::Read> remoteRead;
        if (remoteEntry) {
            remoteRead = VTodo::read(remoteEntry->resource);
            // Not a to-do we can read: it is left as it is, and so is what we knew of it.
            if (!remoteRead) {
                if (inState != input.state.entries.end())
                    plan.settled.insert(uid, *inState);
                continue;
            }
        }
        // An unchanged member is the base byte for byte (the state's own copy when the
        // changes since a sync token did not name it): read once, not twice.
        const std::optional<SyncItem> base =
            !baseEntry ? std::nullopt
            : remoteEntry && remoteEntry->resource == baseEntry->resource
                ? std::optional<SyncItem>(remoteRead->item)
                : readItem(baseEntry->resource);
        const qsizetype index = localIndex.value(uid, -1);
        std::optional<SyncItem> localItem;
        if (index >= 0) {
            localItem = syncItemFromTodo(plan.todos[index], uid);
            // What holds only here (a guide being made, a failure message) and a repeat rule
            // libical cannot read (the file keeps it as written) are no change of this side.
            const std::optional<SyncItem>& other =
                base ? base
                     : (remoteRead ? std::optional<SyncItem>(remoteRead->item) : std::nullopt);
            if (other) {
                if (!localItem->guide && base)
                    localItem->guide = base->guide;
                if (!VTodo::isRule(localItem->repeat))
                    localItem->repeat = other->repeat;
            }
        }

        // Each side gets its own time: the local one is the same for every to-do, being that of
        // the whole file, while the remote one comes from the resource itself.
        const Merge::Result merged =
            Merge::merge(base, {localItem, input.localChangedAt},
                         {remoteRead ? std::optional<SyncItem>(remoteRead->item) : std::nullopt,
                          remoteRead ? remoteRead->modified : std::nullopt});

        if (!merged.item) {
            // The deletion goes to whichever side still holds the to-do. When only the state knew
            // it, nothing is requested and nothing settled.
            if (index >= 0)
                removedLocally.insert(index);
            if (remoteEntry)
                plan.removes.append({uid, remoteEntry->href, remoteEntry->etag});
            continue;
        }
        const SyncItem& item = *merged.item;
        if (index < 0) {
            added.append(todoFromSyncItem(item));
        } else if (item != *localItem) {
            // The difference is taken against localItem, not the raw to-do, so adjustments made
            // above for the comparison, such as a guide borrowed from the base, are not written
            // into the to-do.
            plan.todos[index] = applySyncItem(plan.todos[index], *localItem, item);
            plan.todosChanged = true;
        }
        // Three outcomes: no resource on the server means a new one, a differing one is replaced
        // under the ETag that was read, and an equal one needs no request. A new one still starts
        // from the base, if there is one, so properties of other apps return with it.
        if (!remoteRead) {
            const QByteArray& old = baseEntry ? baseEntry->resource : QByteArray();
            plan.puts.append({uid, QString(), QString(), VTodo::write(item, old, input.now)});
        } else if (item != remoteRead->item) {
            plan.puts.append({uid, remoteEntry->href, remoteEntry->etag,
                              VTodo::write(item, remoteEntry->resource, input.now)});
        } else {
            plan.settled.insert(uid, *remoteEntry);
        }
        // If the copy's UID is already known here or on the server, an earlier run made it, and it
        // is not added again.
        if (merged.copy && !localIndex.contains(merged.copy->uid) &&
            !input.remote.contains(merged.copy->uid)) {
            added.append(todoFromSyncItem(*merged.copy));
            plan.puts.append({merged.copy->uid, QString(), QString(),
                              VTodo::write(*merged.copy, QByteArray(), input.now)});
            plan.notices.append(conflictNotice(merged.copy->text));
        }
    }

    // Has to run before the additions are put in front, which would shift the collected positions.
    if (!removedLocally.isEmpty()) {
        QList<Todo> kept;
        for (qsizetype i = 0; i < plan.todos.size(); ++i) {
            if (!removedLocally.contains(i))
                kept.append(plan.todos[i]);
        }
        plan.todos = kept;
        plan.todosChanged = true;
    }
    if (!added.isEmpty()) {
        // Newest first, as the list keeps them.
        std::stable_sort(added.begin(), added.end(),
                         [](const Todo& a, const Todo& b) { return a.createdAt > b.createdAt; });
        plan.todos = added + plan.todos;
        plan.todosChanged = true;
    }
    return plan;
}
