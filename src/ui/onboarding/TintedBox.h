#pragma once

#include <QWidget>

// A rounded panel faintly tinted with the secondary colour, behind the automatic-connection
// line and the setup prompt.
class TintedBox : public QWidget {
    Q_OBJECT
public:
    explicit TintedBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
