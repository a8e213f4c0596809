#pragma once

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

SyncOutcome syncOnce(const QString& dataDir, const QUrl& server, DavClient& client,
                     const FileMover& mover);
