#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

class FileMover;
struct SyncAccountRead;

// The connected account in a file of its own in the data folder: where the server is, who
// logs in, which list holds the to-dos. Never the password, which is in the Secret Service.
struct SyncAccount {
    QUrl server;
    QString user;
    QUrl collection;
    QString listName;

    static QString path(const QString& dataDir);

    // No file: neither an account nor an error.
    static SyncAccountRead read(const QString& dataDir);
    bool write(const QString& dataDir, const FileMover& mover) const;
};

struct SyncAccountRead {
    std::optional<SyncAccount> account;
    QString error; // Korean, when a file is there but cannot be used
};

// How the last sync went, whoever ran it, for the settings row and `--status`.
struct SyncStatus {
    QDateTime time;
    bool ok = false;
    QString message;

    static QString path(const QString& dataDir);
    static std::optional<SyncStatus> read(const QString& dataDir);
    bool write(const QString& dataDir, const FileMover& mover) const;
};
