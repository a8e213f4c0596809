#pragma once

#include <QToolButton>

// A button drawn as its label alone, in the accent colour, with a ring while it has the
// keyboard focus: the desktop style draws no focus on a raised-on-hover button.
class BorderlessButton : public QToolButton {
    Q_OBJECT
public:
    explicit BorderlessButton(QWidget* parent = nullptr);
    explicit BorderlessButton(const QString& text, QWidget* parent = nullptr);

    // The colour of the label; disabled buttons keep the style's grey.
    void setLabelColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
};
