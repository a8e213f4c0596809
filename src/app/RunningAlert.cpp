#include "RunningAlert.h"

#include "AppInfo.h"
#include "JsonLineLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Test hook: RUK_TEST_ALERT_LOG names a file that gets the shown alert's texts as one
// JSON line; RUK_TEST_ALERT_AUTOCLOSE_MS clicks its default button after that many ms.
void armTestHooks(QMessageBox& box)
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
                {QStringLiteral("defaultIsOk"), box.defaultButton() == box.button(QMessageBox::Ok)},
            };
            appendJsonLine(log, QJsonDocument(shown));
        });
    }
    bool ok = false;
    const int closeAfter = qEnvironmentVariableIntValue("RUK_TEST_ALERT_AUTOCLOSE_MS", &ok);
    if (ok && closeAfter >= 0)
        QTimer::singleShot(closeAfter, &box, [&box] { box.defaultButton()->click(); });
}

} // namespace

namespace RunningAlert {

void exec()
{
    const QString name = AppInfo::name();
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(name);
    box.setText(QStringLiteral("%1 실행 중").arg(name));
    box.setInformativeText(
        QStringLiteral("할 일과 예약을 보호하려면 실행 중인 앱을 먼저 종료한 뒤 %1을 여십시오.")
            .arg(name));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    armTestHooks(box);
    box.exec();
}

} // namespace RunningAlert
