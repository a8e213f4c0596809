#pragma once

#include "core/connect/Provider.h"

#include <QString>

#include <optional>

class Workspace;

// The terminal window in which the user logs a command-line tool in.
namespace LoginTerminal {

// What the user is told when no terminal could be started: how to log in by hand.
struct LoginAlert {
    QString message;
    QString informativeText; // ends with the command to run
    bool operator==(const LoginAlert&) const = default;
};

// Writes the provider's login script into loginScriptFolder() under a fresh name and starts it
// in a new terminal window. Returns the alert to show when no terminal could be started;
// nothing when one was, and for web and none, which do nothing.
std::optional<LoginAlert> openLoginTerminal(Workspace& workspace, const QString& shell,
                                            Provider provider, const std::optional<QString>& path);

// The command that starts the provider's login, with a comment for the user; none for
// web and none.
std::optional<QString> loginLine(Provider provider);
// One word of a POSIX shell that stands for exactly this text.
QString shellQuote(const QString& text);
// The name of the environment variable that carries the tool's path to the login shell.
inline constexpr char toolVariable[] = "RAMONG_TOOL";
// The whole script, for /bin/sh: it puts the tool's path into toolVariable and starts the login
// shell `shell` with a fixed command that only refers to that variable, so no path is ever
// quoted for a shell whose quoting differs (fish, csh). None for web and none.
std::optional<QString> loginScript(const QString& shell, Provider provider,
                                   const std::optional<QString>& path);
// A folder only the user may enter: "ramong" in the session's runtime folder, else "login" in
// the data folder; none when neither can be made private.
std::optional<QString> loginScriptFolder();

} // namespace LoginTerminal
