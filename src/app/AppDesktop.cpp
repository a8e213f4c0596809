#include "AppDesktop.h"

#include "LoginTerminal.h"

#include <QDesktopServices>

void AppDesktop::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void AppDesktop::openLoginTerminal(Provider provider, const QString& path)
{
    AIRunner::openLoginTerminal(provider, path.isEmpty() ? std::nullopt : std::optional(path));
}

bool AppDesktop::startsAtLogin() const
{
    return m_loginItem.enabled();
}

bool AppDesktop::setStartsAtLogin(bool on)
{
    return m_loginItem.setEnabled(on);
}
