#pragma once

#include <QString>
#include <QStringList>

class FileMover;

// What `ramong-sync` does with a connected account: each returns the exit status and the
// lines to print (the last one says how it went, in Korean).
struct CommandResult {
    int status = 1;
    QStringList lines;
};

namespace AccountCommands {

// Exit statuses beyond 0 (done) and 1 (failed).
constexpr int noAccount = 3;

// Logs in, finds or makes the list, stores the password in the Secret Service and the account
// beside the to-dos. Nothing is stored unless all of it worked.
CommandResult connect(const QString& dataDir, const QString& address, const QString& user,
                      const QString& password, int timeoutMs, const FileMover& mover);
// One sync with the stored account; the status file tells how it went.
CommandResult sync(const QString& dataDir, int timeoutMs, const FileMover& mover);
// One JSON object: connected, server, user, list, lastSync, ok, message.
CommandResult status(const QString& dataDir);
// The password, the account, the sync state and status go; the to-dos stay.
CommandResult disconnect(const QString& dataDir);

} // namespace AccountCommands
