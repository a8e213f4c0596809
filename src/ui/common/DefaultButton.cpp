#include "ui/common/DefaultButton.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A place where Return means something of its own: a new line, or taking what was typed.
bool usesReturn(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

} // namespace

DefaultButton::DefaultButton(QWidget* view, QAbstractButton* button)
    : QObject(view)
    , m_view(view)
    , m_button(button)
{
    qApp->installEventFilter(this);
}

bool DefaultButton::isReturn(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           !(event->modifiers() & ~Qt::KeypadModifier);
}

void DefaultButton::press() const
{
    if (m_button && m_button->isEnabled() && m_button->isVisible())
        m_button->click();
}

bool DefaultButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Only the first delivery, to the focused control: a key passed on to its parents was
    // already offered here.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != QApplication::focusWidget() || !m_view->isAncestorOf(widget))
        return false;
    if (!isReturn(static_cast<QKeyEvent*>(event)) || usesReturn(widget))
        return false;
    press();
    return true;
}
