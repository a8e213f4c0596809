#pragma once

#include <QString>

#include <optional>

// The account's password in the desktop's Secret Service (through QtKeychain), under a key of
// the data folder, server and user, so two data folders never share or remove each other's.
// Never a file of ours, never a fallback that writes it in the clear.
class SecretStore {
public:
    explicit SecretStore(const QString& key);

    // Empty when stored; else the Korean reason.
    QString store(const QString& password) const;

    struct Read {
        std::optional<QString> password;
        QString error; // Korean, when there is no password
    };
    Read read() const;

    // True when the password is gone (also when there was none).
    bool remove() const;

    // The Korean reason when the session has no Secret Service; empty when it has one.
    static QString unavailable();

    static QString keyFor(const QString& dataDir, const QString& server, const QString& user);

private:
    QString m_key;
};
