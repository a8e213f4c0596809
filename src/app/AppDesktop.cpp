#include "AppDesktop.h"

#include "LoginTerminal.h"
#include "ProcessLauncher.h"
#include "Workspace.h"

#include <QDesktopServices>

AppDesktop::AppDesktop(const ProcessLauncher& launcher)
    : m_launcher(launcher)
    , m_workspace(Workspace::create())
{
}

AppDesktop::~AppDesktop() = default;

void AppDesktop::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void AppDesktop::openLoginTerminal(Provider provider, const QString& path)
{
    LoginTerminal::openLoginTerminal(*m_workspace, m_launcher.loginShell(), provider,
                                     path.isEmpty() ? std::nullopt : std::optional(path));
}

bool AppDesktop::startsAtLogin() const
{
    return m_loginItem.enabled();
}

bool AppDesktop::setStartsAtLogin(bool on)
{
    return m_loginItem.setEnabled(on);
}
