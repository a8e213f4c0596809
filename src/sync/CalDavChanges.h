#pragma once

#include "core/sync/SyncState.h"
#include "sync/CalDav.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

namespace CalDav {

// What the server holds now, as `list` gives it. Where the server offers sync-collection
// (RFC 6578), it is worked out from what this computer knew (the state's entries and the
// members it knows to hold no to-do) and the changes since the state's token, and only changed
// members are fetched (calendar-multiget, RFC 4791). A token the server no longer takes, or a
// server that offers no such report, gives a whole listing instead: a failure never reads as
// deletions. A server that turned the report down is not asked for it again for a day.
Listing current(DavClient& client, const QUrl& collection, const SyncState& state,
                const QDateTime& now);

// After this computer's own writes: the collection's token now when every change since `token`
// is one of them (the member holds the ETag `entries` give it, or is gone from both); else
// empty. Without it a member made and then removed after the older token would never be
// reported as removed (a server may fold the two into nothing).
QString tokenAfterOwnWrites(DavClient& client, const QUrl& collection, const QString& token,
                            const QMap<QString, SyncEntry>& entries);

} // namespace CalDav
