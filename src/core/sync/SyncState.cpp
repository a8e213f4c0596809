/*
 * Writes the sync state as JSON and reads it back. encode and decode have to agree on every key,
 * because a missing key reads as an empty value and not as an error. decode refuses the whole
 * state for malformed JSON, a different version or an entry without a UID, and is lenient about
 * the rest.
 */
#include "core/sync/SyncState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Compared for equality in decode, so raising it makes every state saved before unreadable.
constexpr int version = 1;
}

QByteArray SyncState::encode() const
{
    QJsonArray list;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // JSON strings hold text, so the resource is stored as UTF-8 text and decode turns it back
        // into bytes.
        list.append(QJsonObject{{QStringLiteral("uid"), it.key()},
                                {QStringLiteral("href"), it->href},
                                {QStringLiteral("etag"), it->etag},
                                {QStringLiteral("resource"), QString::fromUtf8(it->resource)}});
    }
    QJsonObject otherList;
    for (auto it = others.begin(); it != others.end(); ++it)
        otherList.insert(it.key(), it.value());
    QJsonObject root{{QStringLiteral("version"), version},
                     {QStringLiteral("collection"), collection},
                     {QStringLiteral("syncToken"), syncToken},
                     {QStringLiteral("entries"), list}};
    // Both only when there is something to say, so a plain to-do list's state stays as it was.
    if (!others.isEmpty())
        root.insert(QStringLiteral("others"), otherList);
    // Written in UTC and, with this format, in whole seconds: 12:00:00.500 is read back as
    // 12:00:00.
    if (withoutSyncCollectionSince.isValid())
        root.insert(QStringLiteral("withoutSyncCollectionSince"),
                    withoutSyncCollectionSince.toUTC().toString(Qt::ISODate));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<SyncState> SyncState::decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // toInt gives 0 for a missing or non-numeric value, so a file without a version is refused
    // too.
    if (root.value(QStringLiteral("version")).toInt() != version)
        return std::nullopt;
    SyncState state;
    state.collection = root.value(QStringLiteral("collection")).toString();
    state.syncToken = root.value(QStringLiteral("syncToken")).toString();
    for (const QJsonValue& value : root.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString uid = entry.value(QStringLiteral("uid")).toString();
        // Skipping just this entry would leave a state that looks complete but lacks the merge
        // base of one to-do.
        if (uid.isEmpty())
            return std::nullopt;
        state.entries.insert(uid, {entry.value(QStringLiteral("href")).toString(),
                                   entry.value(QStringLiteral("etag")).toString(),
                                   entry.value(QStringLiteral("resource")).toString().toUtf8()});
    }
    // encode leaves this key out when there is nothing to list; the missing value becomes an empty
    // object and the loop does not run.
    const QJsonObject otherList = root.value(QStringLiteral("others")).toObject();
    for (auto it = otherList.begin(); it != otherList.end(); ++it)
        state.others.insert(it.key(), it.value().toString());
    // Unreadable is as good as never said: the next round asks the server again.
    state.withoutSyncCollectionSince = QDateTime::fromString(
        root.value(QStringLiteral("withoutSyncCollectionSince")).toString(), Qt::ISODate);
    return state;
}
