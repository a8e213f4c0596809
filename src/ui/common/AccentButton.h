#pragma once

#include <QPushButton>

// A button filled with the accent while it is enabled, and while it is chosen when it is
// checkable: the prominent action, the chosen segment. It paints the fill itself, since styles
// lighten and wash out a button's colour until white text on it no longer reads.
class AccentButton : public QPushButton {
    Q_OBJECT
public:
    explicit AccentButton(const QString& text, QWidget* parent = nullptr);

protected:
    bool filled() const;
    void paintEvent(QPaintEvent* event) override;
};
