#include "sync/SyncRun.h"

#include "core/sync/SyncPlan.h"
#include "platform/FileMover.h"
#include "sync/CalDav.h"
#include "sync/CalDavChanges.h"
#include "sync/LocalTodos.h"

#include <QDir>

namespace {

SyncOutcome failed(const QString& message)
{
    SyncOutcome outcome;
    outcome.message = message;
    return outcome;
}

} // namespace

SyncOutcome syncOnce(const QString& dataDir, const QUrl& server, DavClient& client,
                     const FileMover& mover, const std::optional<CalDav::TaskList>& chosen)
{
    const QString statePath = QDir(dataDir).filePath(QStringLiteral("sync-state.json"));

    const QByteArray stateBytes = readWholeFile(statePath);
    // A state that cannot be read is no base: the merge then keeps both sides of every
    // difference, which loses nothing.
    SyncState state = SyncState::decode(stateBytes).value_or(SyncState{});

    QUrl collection(state.collection);
    // The account's list is never swapped for another: gone, it is made again where it was.
    auto findCollection = [&](bool gone) -> QString {
        const CalDav::Found found =
            !chosen ? CalDav::discover(client, server)
            : gone  ? CalDav::makeList(client, chosen->collection, chosen->name)
                    : CalDav::Found{chosen->collection, chosen->name, false, {}};
        if (!found.error.isEmpty())
            return found.error;
        // Another list than before: what the state knew of the old one is no base for it.
        if (found.collection != collection) {
            state.entries.clear();
            state.others.clear();
            state.withoutSyncCollectionSince = {};
        }
        state.syncToken.clear();
        collection = found.collection;
        state.collection = collection.toString(QUrl::FullyEncoded);
        return {};
    };
    // A state of another server (the address was changed) is found anew.
    const bool otherServer = collection.scheme() != server.scheme() ||
                             collection.host() != server.host() ||
                             collection.port(0) != server.port(0);
    // So is a state of another list than the account's (one kept from before a reconnect).
    const bool otherList = chosen && collection.toString(QUrl::FullyEncoded) !=
                                         chosen->collection.toString(QUrl::FullyEncoded);
    if (collection.isEmpty() || otherServer || otherList) {
        if (const QString error = findCollection(false); !error.isEmpty())
            return failed(error);
    }

    const LocalTodos local = LocalTodos::read(dataDir);
    if (!local.error.isEmpty())
        return failed(local.error);

    const QDateTime now =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    CalDav::Listing listing = CalDav::current(client, collection, state, now);
    // The list itself is gone (a reset server): it is made again, and the state keeps its
    // entries so that the round sees an emptied server, not deletions.
    if (listing.missing) {
        const QMap<QString, SyncEntry> known = state.entries;
        if (const QString error = findCollection(true); !error.isEmpty())
            return failed(error);
        state.entries = known;
        listing = CalDav::current(client, collection, state, now);
    }
    if (!listing.error.isEmpty())
        return failed(listing.error);
    QMap<QString, SyncEntry> remote = listing.byUid;
    // A known resource that became unreadable stays known under its UID: not a deletion.
    bool knownUnreadable = false;
    for (auto it = state.entries.begin(); it != state.entries.end(); ++it) {
        if (!remote.contains(it.key()) && listing.unreadable.contains(it->href)) {
            remote.insert(it.key(), {it->href, {}, listing.unreadable.value(it->href)});
            knownUnreadable = true;
        }
    }

    const SyncPlan plan = planSync({local.todos, local.modified, remote, state, now});

    // This computer first: when its file cannot take the result (or changed meanwhile),
    // the round stops before the server is told anything.
    if (plan.todosChanged) {
        if (const QString error = local.replace(plan.todos, mover); !error.isEmpty())
            return failed(error);
    }

    SyncOutcome outcome;
    outcome.notices = plan.notices;
    outcome.todosChanged = plan.todosChanged;
    SyncState next;
    next.collection = state.collection;
    next.entries = plan.settled;
    next.others = listing.others;
    next.withoutSyncCollectionSince = listing.withoutSyncCollectionSince;
    QString firstError;
    // A sync token stands for "the state holds the server's copy of every member as of then,
    // or the member changed since". A request that did not go through, or a member kept under
    // its old copy, breaks that for the listing's token: the old one asks for the same changes
    // again. Our own writes come after the listing, so its token is only kept once the server
    // confirms that the changes since are ours.
    bool allThrough = !knownUnreadable;
    // A request that did not go through keeps the old base of its to-do, so that the next
    // round merges it again; 412 means it changed on the server meanwhile. Once the server
    // cannot be reached, the rest waits for the next round instead of a time-out each.
    auto keepOld = [&](const QString& uid, const DavReply& reply, const QString& refusal) {
        allThrough = false;
        if (state.entries.contains(uid))
            next.entries.insert(uid, state.entries.value(uid));
        if (reply.status != 412 && firstError.isEmpty())
            firstError = reply.error.isEmpty() ? refusal.arg(reply.status) : reply.error;
    };
    bool unreachable = false;
    bool wroteAny = false;
    for (const SyncPlan::Put& put : plan.puts) {
        const QUrl target =
            put.href.isEmpty() ? CalDav::newResource(collection, put.uid) : QUrl(put.href);
        DavClient::Headers headers{{"Content-Type", "text/calendar; charset=utf-8"}};
        if (put.href.isEmpty())
            headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
        else if (!put.ifMatch.isEmpty())
            headers.append(qMakePair(QByteArray("If-Match"), put.ifMatch.toUtf8()));
        const DavReply reply =
            unreachable ? DavReply{} : client.send("PUT", target, put.body, headers);
        unreachable |= reply.status == 0;
        if (reply.ok()) {
            wroteAny = true;
            next.entries.insert(put.uid, {target.toString(QUrl::FullyEncoded),
                                          QString::fromUtf8(reply.etag), put.body});
            ++outcome.uploaded;
        } else {
            keepOld(put.uid, reply, QStringLiteral("서버가 저장을 거절했어요 (HTTP %1)"));
        }
    }
    for (const SyncPlan::Remove& remove : plan.removes) {
        DavClient::Headers headers;
        if (!remove.ifMatch.isEmpty())
            headers.append(qMakePair(QByteArray("If-Match"), remove.ifMatch.toUtf8()));
        const DavReply reply =
            unreachable ? DavReply{} : client.send("DELETE", QUrl(remove.href), {}, headers);
        unreachable |= reply.status == 0;
        if (reply.ok() || reply.status == 404) {
            wroteAny = true;
            ++outcome.removed;
        } else {
            keepOld(remove.uid, reply, QStringLiteral("서버가 삭제를 거절했어요 (HTTP %1)"));
        }
    }
    if (!wroteAny)
        next.syncToken = allThrough ? listing.syncToken : state.syncToken;
    else if (allThrough)
        next.syncToken =
            CalDav::tokenAfterOwnWrites(client, collection, listing.syncToken, next.entries);
    // else none: the next round lists every member's ETag, which is always right.
    if (!mover.replace(statePath, next.encode()))
        return failed(QStringLiteral("동기화 상태를 저장하지 못했어요"));
    if (!firstError.isEmpty()) {
        outcome.message = firstError;
        return outcome;
    }
    outcome.ok = true;
    outcome.message = QStringLiteral("동기화했어요");
    return outcome;
}
