#pragma once

#include "sync/CalDav.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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
// The home holds several lists, none was named and nobody could be asked.
constexpr int choiceNeeded = 4;

// Which of the home's lists --connect takes.
struct ListChoice {
    // --list: a list's address (absolute, a path or relative to the home) or its name; a name
    // no list has makes a new list only when it is the app's own ("라몽"). Empty: none named.
    QString wanted;
    // With several lists and none named: the index of the list a person chose, or
    // `lists.size()` for a new list of the app's own (offered when `offerNew`); nothing when
    // there is nobody to ask.
    std::function<std::optional<qsizetype>(const QList<CalDav::TaskList>& lists, bool offerNew)>
        ask;
};

// One JSON object, {"lists": [{"href": …, "name": …}, …]}: the home's lists, nothing stored.
CommandResult lists(const QString& address, const QString& user, const QString& password,
                    int timeoutMs);

// Logs in, finds or makes the list, stores the password in the Secret Service and the account
// beside the to-dos. Nothing is stored unless all of it worked.
CommandResult connect(const QString& dataDir, const QString& address, const QString& user,
                      const QString& password, int timeoutMs, const FileMover& mover,
                      const ListChoice& choice = {});
// One sync with the stored account; the status file tells how it went.
CommandResult sync(const QString& dataDir, int timeoutMs, const FileMover& mover);
// One JSON object: connected, server, user, list, lastSync, ok, message.
CommandResult status(const QString& dataDir);
// The password, the account, the sync state and status go; the to-dos stay.
CommandResult disconnect(const QString& dataDir);

} // namespace AccountCommands
