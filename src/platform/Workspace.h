#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Hand-offs to the desktop. Each returns whether something was started; callers are free
// to ignore it, since nothing is ever shown to the user when a hand-off fails.
class Workspace {
public:
    // The platform's implementation.
    static std::unique_ptr<Workspace> create();
    // The command that openInTerminal() would start, or an empty list when no terminal exists.
    static QStringList terminalCommand(const QString& script);

    virtual ~Workspace() = default;
    // The default application for the address (xdg-open).
    virtual bool openUrl(const QUrl& url) = 0;
    // The default application for the file (xdg-open).
    virtual bool openFile(const QString& path) = 0;
    // A new window of the desktop's terminal running the executable script.
    virtual bool openInTerminal(const QString& script) = 0;
};
