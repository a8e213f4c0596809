#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// What this computer knows of the server since the last sync: for every to-do both sides
// agreed on, where it lives, its ETag and the resource as it was then (the base of the next
// three-way merge). Kept in a file of its own beside the to-dos, written atomically.
struct SyncEntry {
    QString href;
    QString etag;
    QByteArray resource;
    bool operator==(const SyncEntry&) const = default;
};

struct SyncState {
    QString collection;               // the calendar collection's URL
    QString syncToken;                // RFC 6578, empty when the server offers none
    QMap<QString, SyncEntry> entries; // by UID
    // Members that hold no to-do (an event, a journal, a resource nobody can read) by their
    // decoded path, with the ETag they had: a listing from scratch does not fetch them again
    // until they change.
    QMap<QString, QString> others;
    // When the server last turned sync-collection down for good; invalid while it takes it.
    QDateTime withoutSyncCollectionSince;

    bool operator==(const SyncState&) const = default;

    QByteArray encode() const;
    // Nothing when the bytes are not a state this app wrote.
    static std::optional<SyncState> decode(const QByteArray& bytes);
};
