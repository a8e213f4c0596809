#pragma once

#include <QPushButton>

// A button drawn as a link: its text in the accent colour, no bezel, and a focus ring of its
// own because the style draws none for a flat button.
class LinkButton : public QPushButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
