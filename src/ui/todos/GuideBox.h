#pragma once

#include "core/todos/Todo.h"

#include <QLabel>

class Desktop;

// A to-do's guide under its line: the inline Markdown of the guide, selectable, its links
// opened through the desktop only when they are http or https, on its rounded background.
class GuideBox : public QLabel {
    Q_OBJECT
public:
    GuideBox(Desktop* desktop, QWidget* parent = nullptr);

    // Shows `todo`'s guide: in orange when it is the message of a failed run.
    void setTodo(const Todo& todo);

    // Measured once for each width: QLabel measures by laying its own text out again, which
    // asks for a repaint, and the list asks for the height at every paint.
    int heightForWidth(int width) const override;

    // The box's background over the window's, opaque, for these colours.
    static QColor fill(const QPalette& palette);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();

    Desktop* m_desktop;
    QString m_guide;
    bool m_failed = false;
    bool m_styling = false;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};
