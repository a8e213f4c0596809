#pragma once

#include <QWidget>

// A thin horizontal rule between sections, faint in light and dark alike (the style's sunken
// line glares on a dark palette).
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
