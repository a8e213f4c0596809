#include "RunningAlert.h"

#include "AppInfo.h"
#include "JsonLineLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Test hook: RUK_TEST_ALERT_LOG names a file that gets the shown alert's texts as one
// JSON line; RUK_TEST_ALERT_AUTOCLOSE_MS dismisses it after that many ms.
void armTestHooks(QMessageBox& box, QPushButton* dismiss)
{
    const QString log = qEnvironmentVariable("RUK_TEST_ALERT_LOG");
    if (!log.isEmpty()) {
        QTimer::singleShot(0, &box, [&box, log] {
            QJsonArray buttons;
            for (QAbstractButton* button : box.buttons())
                buttons.append(button->text());
            const QJsonObject shown{
                {QStringLiteral("visible"), box.isVisible()},
                {QStringLiteral("title"), box.windowTitle()},
                {QStringLiteral("text"), box.text()},
                {QStringLiteral("informativeText"), box.informativeText()},
                {QStringLiteral("buttons"), buttons},
                {QStringLiteral("defaultButton"), box.defaultButton()->text()},
                {QStringLiteral("width"), box.width()},
            };
            appendJsonLine(log, QJsonDocument(shown));
        });
    }
    bool ok = false;
    const int closeAfter = qEnvironmentVariableIntValue("RUK_TEST_ALERT_AUTOCLOSE_MS", &ok);
    if (ok && closeAfter >= 0)
        QTimer::singleShot(closeAfter, dismiss, &QPushButton::click);
}

} // namespace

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
    armTestHooks(box, dismiss);
    box.exec();
    return box.clickedButton() == open;
}

} // namespace RunningAlert
