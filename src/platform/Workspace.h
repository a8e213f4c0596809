#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Hand-offs to the desktop. Each returns whether something was started; callers are free
// to ignore it, since nothing is ever shown to the user when a hand-off fails.
namespace Workspace {

// The default application for the address (xdg-open).
bool openUrl(const QUrl& url);
// The default application for the file (xdg-open).
bool openFile(const QString& path);
// A new window of the desktop's terminal running the executable script.
bool openInTerminal(const QString& script);

// The command that openInTerminal() would start, or an empty list when no terminal exists.
QStringList terminalCommand(const QString& script);

} // namespace Workspace
