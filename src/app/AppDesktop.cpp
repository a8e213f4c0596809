/*
 * Carries out the desktop requests of the views by handing each to Qt, the workspace or the login
 * item. The workspace is created once with the object and serves each terminal login. Both message
 * boxes run modally, so their caller continues only after the box closes.
 */
#include "app/AppDesktop.h"

#include "app/FrontAlert.h"
#include "core/tools/LoginTerminal.h"
#include "platform/ProcessLauncher.h"
#include "platform/Workspace.h"

#include "core/AppInfo.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

AppDesktop::AppDesktop(const ProcessLauncher& launcher)
    : m_launcher(launcher)
    , m_workspace(Workspace::create())
    , m_loginItem({}, AppInfo::name())
{
}

// Defined here because destroying the unique_ptr needs the complete Workspace type, which the
// header only forward-declares.
AppDesktop::~AppDesktop() = default;

void AppDesktop::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void AppDesktop::openLoginTerminal(Provider provider, const QString& path)
{
    // An empty path is passed as nullopt, so "no path given" stays distinct from a real path.
    const std::optional<LoginTerminal::LoginAlert> alert =
        LoginTerminal::openLoginTerminal(*m_workspace, m_launcher.loginShell(), provider,
                                         path.isEmpty() ? std::nullopt : std::optional(path));
    if (!alert)
        return;
    // No terminal could be started: the user logs in by hand, so the command must be
    // selectable. Plain text, since the command holds the tool's path as it is on disk.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(AppInfo::name());
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(alert->message + QStringLiteral("\n\n") + alert->informativeText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStandardButtons(QMessageBox::Ok);
    FrontAlert::prepare(box);
    box.exec();
}

bool AppDesktop::startsAtLogin() const
{
    return m_loginItem.enabled();
}

bool AppDesktop::setStartsAtLogin(bool on)
{
    return m_loginItem.setEnabled(on);
}

bool AppDesktop::ask(QWidget* parent, const Question& question)
{
    QMessageBox box(parent);
    Desktop::prepareQuestion(box, question);
    FrontAlert::prepare(box);
    box.exec();
    // The answer is read from the box itself, not from exec's result, so this must follow exec.
    return Desktop::acceptedQuestion(box);
}
