#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QKeyEvent;
class QWidget;

// Return and Enter press a view's default button wherever the focus is inside it, as in a
// dialog: a clicked list or the last clicked button must not take them. Only a text field
// that uses Return itself keeps it. Made a child of the view; it watches the keys the app is
// sent, before the focused control sees them.
class DefaultButton : public QObject {
    Q_OBJECT
public:
    DefaultButton(QWidget* view, QAbstractButton* button);

    // Return or Enter, alone or from the keypad.
    static bool isReturn(const QKeyEvent* event);
    // Presses the button when it can be pressed; for a Return that reached the view itself.
    void press() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_view;
    QPointer<QAbstractButton> m_button;
};
