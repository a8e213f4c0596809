#pragma once

#include "Provider.h"

#include <QString>

#include <optional>

class Workspace;

// The terminal window in which the user logs a command-line tool in.
namespace LoginTerminal {

// Writes the provider's login script and starts it in a new terminal window. Does nothing
// for web and none; reports nothing.
void openLoginTerminal(Workspace& workspace, const QString& shell, Provider provider,
                       const std::optional<QString>& path);

// The command that starts the provider's login, with a comment for the user; none for
// web and none.
std::optional<QString> loginLine(Provider provider);
// One shell word that stands for exactly this text.
QString shellQuote(const QString& text);
// The whole script, run by the login shell `shell`; none for web and none.
std::optional<QString> loginScript(const QString& shell, Provider provider,
                                   const std::optional<QString>& path);
// "Ramong-login-{name}.command" in the temporary folder.
QString loginScriptPath(Provider provider);

} // namespace LoginTerminal
