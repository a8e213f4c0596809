#pragma once

#include <QWidget>

// A hairline between the popup's sections, in the palette's separator shade.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
