#include "ui/main/ComposerField.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

ComposerField::ComposerField(QWidget* parent)
    : QLineEdit(parent)
{
}

bool ComposerField::hasDraft() const
{
    return !(text() + m_preedit).trimmed().isEmpty();
}

void ComposerField::submit()
{
    if (!composing()) {
        emit submitted();
        return;
    }
    // Some input methods pass Return on before they commit the syllable, and a click on the add
    // button commits nothing: the text is complete only with the method's commit, which is asked
    // for here and submitted when it comes.
    m_submitOnCommit = true;
    QGuiApplication::inputMethod()->commit();
}

void ComposerField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        submit();
        return;
    }
    if (key == Qt::Key_Down && !composing() && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit downPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ComposerField::inputMethodEvent(QInputMethodEvent* event)
{
    QLineEdit::inputMethodEvent(event);
    const bool wasComposing = composing();
    m_preedit = event->preeditString();
    if (composing() != wasComposing)
        emit compositionChanged();
    if (!m_submitOnCommit)
        return;
    // Only the event that ends the composition carries the text the Return meant; one that
    // starts a new syllable means the person typed on.
    m_submitOnCommit = false;
    if (m_preedit.isEmpty())
        emit submitted();
}
