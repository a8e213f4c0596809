/*
 * Builds a two-button message box from a Question, runs it modally and turns the clicked button
 * into a yes or no. Preparing the box and reading its answer are separate steps, so a derived
 * class can show the box its own way and keep both.
 */
#include "ui/common/Desktop.h"

#include "core/AppInfo.h"

#include <QMessageBox>
#include <QPushButton>

bool Desktop::ask(QWidget* parent, const Question& question)
{
    QMessageBox box(parent);
    prepareQuestion(box, question);
    box.exec();
    return acceptedQuestion(box);
}

void Desktop::prepareQuestion(QMessageBox& box, const Question& question)
{
    box.setWindowTitle(AppInfo::name());
    box.setIcon(question.destructive ? QMessageBox::Warning : QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(question.text);
    box.setInformativeText(question.informativeText);
    QPushButton* accept =
        box.addButton(question.acceptText, question.destructive ? QMessageBox::DestructiveRole
                                                                : QMessageBox::AcceptRole);
    QPushButton* reject = box.addButton(question.rejectText, QMessageBox::RejectRole);
    // For a destructive question Return falls on the rejecting button, so a hasty key press does
    // no harm.
    box.setDefaultButton(question.destructive ? reject : accept);
    box.setEscapeButton(reject);
}

bool Desktop::acceptedQuestion(const QMessageBox& box)
{
    QAbstractButton* answer = box.clickedButton();
    // Without a clicked button the question counts as refused.
    if (!answer)
        return false;
    const QMessageBox::ButtonRole role = box.buttonRole(answer);
    return role == QMessageBox::AcceptRole || role == QMessageBox::DestructiveRole;
}
