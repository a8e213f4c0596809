#pragma once

#include "core/sync/SyncState.h"
#include "sync/DavClient.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

// CalDAV over a DavClient: finding the task list, listing it, and the resource addresses.
namespace CalDav {

// A collection of the calendar home that holds VTODOs.
struct TaskList {
    QUrl collection;
    QString name; // its display name, else the last part of its address
};

// What the calendar home holds.
struct Home {
    QUrl url;
    QList<TaskList> lists;
    QStringList members; // the addresses of everything in it, lists or not
    QString error;       // Korean
};

// From a plain server address to the calendar home (RFC 6764 /.well-known, RFC 4791 principal
// and calendar home) and every collection in it that takes VTODOs: one whose
// supported-calendar-component-set is absent takes every kind (RFC 4791 5.2.3).
Home findHome(DavClient& client, const QUrl& server);

struct Found {
    QUrl collection;
    QString name;
    bool created = false;
    QString error; // Korean
};

// The name of the list the app makes when a home has none.
QString ownListName();

// Makes a list of to-dos named `name` at `collection` (MKCALENDAR).
Found makeList(DavClient& client, const QUrl& collection, const QString& name);
// Makes a list named ownListName() in the home, at an address none of its members has.
Found makeOwnList(DavClient& client, const Home& home);

// The home's first list, or a new one when it has none: for a run without a chosen list.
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
