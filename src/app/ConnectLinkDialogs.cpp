#include "ConnectLinkDialogs.h"

#include "AppInfo.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The path in these alerts comes from outside: it must show as written, never as markup or
// a link, and Qt reads both texts as rich text when they look like it.
void setPlainTexts(QMessageBox& box, const QString& informativeText)
{
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informativeText);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace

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
    setPlainTexts(box, informativeText);
    QPushButton* connect = box.addButton(QStringLiteral("연결"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(connect);
    box.exec();
    return box.clickedButton() == connect;
}

void ConnectLinkDialogs::notFound(const QString& message, const QString& informativeText)
{
    QMessageBox box(QMessageBox::Information, AppInfo::name(), message, QMessageBox::Ok);
    setPlainTexts(box, informativeText);
    box.exec();
}
