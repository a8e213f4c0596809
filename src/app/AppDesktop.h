#pragma once

#include "platform/linux/LoginItem.h"
#include "ui/common/Desktop.h"

#include <memory>

class ProcessLauncher;
class Workspace;

// The views' desktop on Linux: the browser through the desktop's URL handler, the tools'
// login in a terminal, and start at login through the XDG autostart file.
class AppDesktop : public Desktop {
public:
    // The launcher is kept, not owned; it knows the user's login shell.
    explicit AppDesktop(const ProcessLauncher& launcher);
    ~AppDesktop() override;

    void openUrl(const QUrl& url) override;
    void openLoginTerminal(Provider provider, const QString& path) override;
    bool startsAtLogin() const override;
    bool setStartsAtLogin(bool on) override;
    bool ask(QWidget* parent, const Question& question) override;

private:
    const ProcessLauncher& m_launcher;
    std::unique_ptr<Workspace> m_workspace;
    LoginItem m_loginItem;
};
