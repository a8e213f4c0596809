/*
 * Keeps two small JSON files in the data folder, one for the connected account and one for the
 * last sync's result. Both types go through the same two helpers, which parse a whole file into an
 * object or hand a serialized one to the FileMover. Reading checks the fields before a value is
 * returned. A damaged account file gives an error to show, while an unusable status simply counts
 * as none.
 */
#include "sync/SyncAccount.h"

#include "platform/FileMover.h"
#include "sync/LocalTodos.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<QJsonObject> readObject(const QString& path, bool* exists)
{
    const QByteArray bytes = readWholeFile(path, exists);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON with another root, such as [1], is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool writeObject(const QString& path, const QJsonObject& object, const FileMover& mover)
{
    return mover.replace(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace

QString SyncAccount::path(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("sync-account.json"));
}

SyncAccountRead SyncAccount::read(const QString& dataDir)
{
    bool exists = false;
    const std::optional<QJsonObject> object = readObject(path(dataDir), &exists);
    // Tested before the object, so that having no account is not reported as a damaged file.
    if (!exists)
        return {};
    const QString damaged =
        QStringLiteral("동기화 계정 파일(%1)이 깨져 있어요. 연결을 끊고 다시 연결해 주세요")
            .arg(path(dataDir));
    if (!object)
        return {std::nullopt, damaged};
    SyncAccount account;
    account.server = QUrl(object->value(u"server").toString(), QUrl::StrictMode);
    account.user = object->value(u"user").toString();
    account.collection = QUrl(object->value(u"collection").toString(), QUrl::StrictMode);
    account.listName = object->value(u"listName").toString();
    // A missing key or a non-string value reads as empty and fails here. The host is tested
    // separately because "dav/home" is a valid relative URL. An empty listName is accepted.
    if (!account.server.isValid() || account.server.host().isEmpty() || account.user.isEmpty() ||
        !account.collection.isValid() || account.collection.host().isEmpty())
        return {std::nullopt, damaged};
    return {account, {}};
}

// The fields must already pass the tests in read(): an empty user would be written, then read back
// as damaged.
bool SyncAccount::write(const QString& dataDir, const FileMover& mover) const
{
    return writeObject(path(dataDir),
                       {{QStringLiteral("version"), 1},
                        {QStringLiteral("server"), server.toString(QUrl::FullyEncoded)},
                        {QStringLiteral("user"), user},
                        {QStringLiteral("collection"), collection.toString(QUrl::FullyEncoded)},
                        {QStringLiteral("listName"), listName}},
                       mover);
}

QString SyncStatus::path(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("sync-status.json"));
}

std::optional<SyncStatus> SyncStatus::read(const QString& dataDir)
{
    const std::optional<QJsonObject> object = readObject(path(dataDir), nullptr);
    if (!object)
        return std::nullopt;
    SyncStatus status;
    status.time = QDateTime::fromString(object->value(u"time").toString(), Qt::ISODate);
    // A missing or non-boolean value counts as a failed sync.
    status.ok = object->value(u"ok").toBool();
    status.message = object->value(u"message").toString();
    if (!status.time.isValid())
        return std::nullopt;
    return status;
}

bool SyncStatus::write(const QString& dataDir, const FileMover& mover) const
{
    // Stored in UTC to whole seconds: 21:00:05.7 at UTC+9 becomes 12:00:05Z.
    return writeObject(path(dataDir),
                       {{QStringLiteral("time"), time.toUTC().toString(Qt::ISODate)},
                        {QStringLiteral("ok"), ok},
                        {QStringLiteral("message"), message}},
                       mover);
}
