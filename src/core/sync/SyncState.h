#pragma once

#include <QByteArray>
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

    bool operator==(const SyncState&) const = default;

    QByteArray encode() const;
    // Nothing when the bytes are not a state this app wrote.
    static std::optional<SyncState> decode(const QByteArray& bytes);
};
