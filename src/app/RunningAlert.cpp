#include "RunningAlert.h"

#include "AppInfo.h"
#include "TestHooks.h"

#include <QMessageBox>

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
    TestHooks::watchAlert(box);
    box.exec();
}

} // namespace RunningAlert
