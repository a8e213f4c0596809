#pragma once

#include <QString>

#include <optional>

// The account's password in the desktop's Secret Service (through QtKeychain), under a key of
// the data folder, server and user, so two data folders never share or remove each other's.
// Never a file of ours, never a fallback that writes it in the clear.
class SecretStore {
public:
    SecretStore(const QString& dataDir, const QString& server, const QString& user);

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

private:
    // The data folder as its canonical path: reached through a link or directly, it is one
    // folder and one key.
    QString m_key;
    // The key as it was before, with the path as given: a password stored under it is still
    // found, and moved to the key.
    QString m_earlierKey;
};
