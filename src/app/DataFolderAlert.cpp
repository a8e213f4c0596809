/*
 * Builds one warning box and blocks in its event loop until it is closed; `readOnly` picks the
 * second sentence.
 */
#include "app/DataFolderAlert.h"

#include "app/FrontAlert.h"
#include "app/TestHooks.h"
#include "core/AppInfo.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace DataFolderAlert {

void exec(const QString& folder, bool readOnly)
{
    const QString name = AppInfo::name();
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(name);
    box.setText(QStringLiteral("할 일 폴더에 쓸 수 없어요"));
    // The folder goes in before the halves are joined, so a folder called `%1` shows as written.
    const QString why = QStringLiteral("%1 폴더에 잠금 파일을 만들 수 없어요. 디스크가 가득 "
                                       "찼거나 폴더가 읽기 전용일 수 있어요. ")
                            .arg(folder);
    box.setInformativeText(
        why +
        (readOnly
             ? QStringLiteral("할 일은 읽기 전용으로 열며, 바꾼 내용은 저장되지 않아요.")
             : QStringLiteral("할 일 파일도 읽을 수 없어서 %1을 시작하지 않았어요.").arg(name)));
    // Qt makes this label with the first informative text, so the lookup has to follow that call.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setMinimumWidth(440);
    QPushButton* ok = box.addButton(QStringLiteral("확인"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // Must precede exec(), as it hooks the box's show event.
    FrontAlert::prepare(box);
    TestHooks::watchAlert(box);
    box.exec();
}

} // namespace DataFolderAlert
