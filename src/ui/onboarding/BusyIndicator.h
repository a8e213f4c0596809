#pragma once

#include <QTimer>
#include <QWidget>

// The small spinning activity indicator of a search or test in progress. It turns only while
// it is visible, so hidden rows cost no wake-ups.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
