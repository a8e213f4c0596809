#include "app/RunningAlert.h"

#include "app/FrontAlert.h"
#include "app/TestHooks.h"
#include "core/AppInfo.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace RunningAlert {

bool exec()
{
    const QString name = AppInfo::name();
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(name);
    box.setText(QStringLiteral("%1 실행 중").arg(name));
    // The running copy has no window to quit from, so the useful answer is to open it.
    box.setInformativeText(
        QStringLiteral("할 일과 예약을 보호하려고 %1은 하나만 실행되며, 이미 트레이에서 실행 "
                       "중인 %1의 할 일 창을 열 수 있습니다.")
            .arg(name));
    // Qt sizes a message box for its short heading and wraps the sentence into a narrow
    // column; a wider label keeps it on one or two lines.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setMinimumWidth(440);
    QPushButton* open = box.addButton(QStringLiteral("할 일 창 열기"), QMessageBox::AcceptRole);
    QPushButton* dismiss = box.addButton(QStringLiteral("닫기"), QMessageBox::RejectRole);
    box.setDefaultButton(open);
    box.setEscapeButton(dismiss);
    FrontAlert::prepare(box);
    TestHooks::watchAlert(box);
    box.exec();
    return box.clickedButton() == open;
}

} // namespace RunningAlert
