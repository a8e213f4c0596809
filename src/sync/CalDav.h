#pragma once

#include "core/sync/SyncState.h"
#include "sync/DavClient.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

// CalDAV over a DavClient: finding the task list, listing it, and the resource addresses.
namespace CalDav {

struct Found {
    QUrl collection;
    QString name;
    bool created = false;
    QString error; // Korean
};

// From a plain server address to a collection that holds VTODOs (RFC 6764 /.well-known,
// RFC 4791 principal and calendar home); when the home has none, one named "라몽" is made.
Found discover(DavClient& client, const QUrl& server);

struct Listing {
    QMap<QString, SyncEntry> byUid;
    // Resources that hold no VTODO we can read, by their address.
    QMap<QString, QByteArray> unreadable;
    QString error;
    bool missing = false; // the collection itself is gone (a reset server)
    // The collection's sync-token as of this listing (RFC 6578); empty when not offered.
    QString syncToken;
    // For the state: the members that hold no to-do, and when the server turned
    // sync-collection down (see SyncState).
    QMap<QString, QString> others;
    QDateTime withoutSyncCollectionSince;
};

// Every VTODO of the collection with its ETag and data. Any failure, a cut-off answer among
// them, is an error and never a shorter list.
Listing list(DavClient& client, const QUrl& collection);

// A member's address as the listing and the state keep it: absolute, fully encoded.
QString absoluteHref(const QUrl& collection, const QString& href);

// Where a new resource for `uid` goes: a name made of the to-do's id, so any UID is safe.
QUrl newResource(const QUrl& collection, const QString& uid);

} // namespace CalDav
