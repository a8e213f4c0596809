#include "ui/common/Desktop.h"

#include "core/AppInfo.h"

#include <QMessageBox>
#include <QPushButton>

bool Desktop::ask(QWidget* parent, const Question& question)
{
    QMessageBox box(parent);
    box.setWindowTitle(AppInfo::name());
    box.setIcon(question.destructive ? QMessageBox::Warning : QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(question.text);
    box.setInformativeText(question.informativeText);
    QPushButton* accept =
        box.addButton(question.acceptText, question.destructive ? QMessageBox::DestructiveRole
                                                                : QMessageBox::AcceptRole);
    QPushButton* reject = box.addButton(question.rejectText, QMessageBox::RejectRole);
    box.setDefaultButton(question.destructive ? reject : accept);
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}
