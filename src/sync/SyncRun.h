#pragma once

#include "sync/CalDav.h"
#include "sync/DavClient.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class FileMover;

// One sync of the to-do file in `dataDir` with the server: the state beside the file says
// what both sides last agreed on. Nothing here is deleted because the server failed.
struct SyncOutcome {
    bool ok = false;
    QString message; // one Korean line
    QStringList notices;
    int uploaded = 0;
    int removed = 0;
    bool todosChanged = false;
};

// `chosen`: the account's list, which is made again when it is gone; without one (a run with an
// address only) the server's first list is taken, or one is made.
SyncOutcome syncOnce(const QString& dataDir, const QUrl& server, DavClient& client,
                     const FileMover& mover,
                     const std::optional<CalDav::TaskList>& chosen = std::nullopt);
