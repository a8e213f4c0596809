/*
 * Turns a Return or Enter key press into a click on the focused button inside the view, or else on
 * the default button.
 */
#include "ui/common/ReturnKey.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace ReturnKey {

bool press(const QKeyEvent* event, const QWidget* view, QAbstractButton* defaultButton)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Enter on the keypad carries KeypadModifier and still counts; with Shift, Ctrl or the like
    // the key is left to the caller.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto* focused = qobject_cast<QAbstractButton*>(view->focusWidget());
    QAbstractButton* target = focused && view->isAncestorOf(focused) ? focused : defaultButton;
    // A disabled or hidden target is not clicked, yet the key still counts as used.
    if (target->isEnabled() && target->isVisible())
        target->click();
    return true;
}

} // namespace ReturnKey
