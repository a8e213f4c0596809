/*
 * Builds a text field's context menu from the field's state at that moment and pops it up on
 * request. install() routes the field's request signal to create(), which connects each item
 * straight to the matching QLineEdit slot. Enabled states are worked out once per menu, so each
 * request builds a new one.
 */
#include "ui/common/EditMenu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

namespace EditMenu {

namespace {

QAction* addItem(QMenu* menu, const QString& title, const QKeySequence& keys, bool enabled)
{
    QAction* action = menu->addAction(title);
    action->setShortcut(keys);
    // The field handles the keys itself; the menu only shows them.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setEnabled(enabled);
    return action;
}

} // namespace

QMenu* create(QLineEdit* field, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const bool editable = !field->isReadOnly() && field->isEnabled();
    const bool selected = field->hasSelectedText();
    // A field that masks or hides its text offers no cut or copy, even with a selection; paste and
    // select all stay available.
    const bool secret = field->echoMode() != QLineEdit::Normal;
    const QKeySequence ctrlShiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);

    QObject::connect(addItem(menu, QStringLiteral("실행 취소"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                             editable && field->isUndoAvailable()),
                     &QAction::triggered, field, &QLineEdit::undo);
    QObject::connect(addItem(menu, QStringLiteral("다시 실행"), ctrlShiftZ,
                             editable && field->isRedoAvailable()),
                     &QAction::triggered, field, &QLineEdit::redo);
    menu->addSeparator();
    QObject::connect(addItem(menu, QStringLiteral("오려두기"), QKeySequence(Qt::CTRL | Qt::Key_X),
                             editable && selected && !secret),
                     &QAction::triggered, field, &QLineEdit::cut);
    QObject::connect(addItem(menu, QStringLiteral("복사하기"), QKeySequence(Qt::CTRL | Qt::Key_C),
                             selected && !secret),
                     &QAction::triggered, field, &QLineEdit::copy);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(addItem(menu, QStringLiteral("붙여넣기"), QKeySequence(Qt::CTRL | Qt::Key_V),
                             editable && clipboard && !clipboard->text().isEmpty()),
                     &QAction::triggered, field, &QLineEdit::paste);
    QObject::connect(addItem(menu, QStringLiteral("전체 선택"), QKeySequence(Qt::CTRL | Qt::Key_A),
                             !field->text().isEmpty()),
                     &QAction::triggered, field, &QLineEdit::selectAll);
    return menu;
}

void install(QLineEdit* field)
{
    // With this policy Qt emits the signal below instead of opening the field's built-in menu.
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(field, &QWidget::customContextMenuRequested, field,
                     [field](const QPoint& pos) {
                         // popup() returns at once, so the menu must outlive this handler: it is
                         // made on the heap and deletes itself on closing, or goes with its parent
                         // field if that is destroyed first.
                         QMenu* menu = create(field, field);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         // The signal gives the position in the field's coordinates, while popup()
                         // wants screen coordinates.
                         menu->popup(field->mapToGlobal(pos));
                     });
}

} // namespace EditMenu
