#pragma once

#include "Desktop.h"
#include "LoginItem.h"

// The views' desktop on Linux: the browser through the desktop's URL handler, the tools'
// login in a terminal, and start at login through the XDG autostart file.
class AppDesktop : public Desktop {
public:
    void openUrl(const QUrl& url) override;
    void openLoginTerminal(Provider provider, const QString& path) override;
    bool startsAtLogin() const override;
    bool setStartsAtLogin(bool on) override;

private:
    LoginItem m_loginItem;
};
