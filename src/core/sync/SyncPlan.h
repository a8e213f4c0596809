#pragma once

#include "core/sync/SyncState.h"
#include "core/todos/Todo.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

// One round of sync worked out without a network: from the to-dos here, every VTODO on the
// server and the state of the last round, what the to-do list becomes and which requests
// make the server agree.
struct SyncPlan {
    struct Put {
        QString uid;
        QString href;    // empty: a new resource, written with If-None-Match: *
        QString ifMatch; // the ETag it replaces
        QByteArray body;
    };
    struct Remove {
        QString uid;
        QString href;
        QString ifMatch;
    };

    QList<Todo> todos;
    bool todosChanged = false;
    QList<Put> puts;
    QList<Remove> removes;
    // The state of every to-do both sides already agree on. A to-do with a request keeps its
    // old entry until the request succeeded, so a failed one is merged again next time.
    QMap<QString, SyncEntry> settled;
    // The server had none of the to-dos synced before: a reset or emptied server, not a
    // deletion of everything. Ours are sent again.
    bool serverWasEmptied = false;
    QStringList notices;
};

struct SyncInput {
    QList<Todo> todos;
    // When the to-do file last changed here (the local side's time in "the later change").
    std::optional<QDateTime> localChangedAt;
    QMap<QString, SyncEntry> remote; // every VTODO resource on the server now, by UID
    SyncState state;
    QDateTime now;
};

SyncPlan planSync(const SyncInput& input);
