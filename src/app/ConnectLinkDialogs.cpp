#include "ConnectLinkDialogs.h"

#include "AppInfo.h"

#include <QMessageBox>
#include <QPushButton>

ConnectLinkDialogs::ConnectLinkDialogs(std::function<void()> showOnboarding)
    : m_showOnboarding(std::move(showOnboarding))
{
}

void ConnectLinkDialogs::showOnboarding()
{
    m_showOnboarding();
}

bool ConnectLinkDialogs::confirm(const QString& message, const QString& informativeText)
{
    QMessageBox box(QMessageBox::Question, AppInfo::name(), message);
    box.setInformativeText(informativeText);
    QPushButton* connect = box.addButton(QStringLiteral("연결"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(connect);
    box.exec();
    return box.clickedButton() == connect;
}

void ConnectLinkDialogs::notFound(const QString& message, const QString& informativeText)
{
    QMessageBox box(QMessageBox::Information, AppInfo::name(), message, QMessageBox::Ok);
    box.setInformativeText(informativeText);
    box.exec();
}
