#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Ticks at the start of every wall-clock minute, and only while one of the views that show
// the time is visible, so a closed popup costs no wake-ups.
class MinuteClock : public QObject {
    Q_OBJECT
public:
    explicit MinuteClock(QObject* parent = nullptr);

    // The clock runs while `view` (or any other watched view) is visible.
    void watch(QWidget* view);
    bool running() const { return m_timer.isActive(); }

signals:
    void minuteChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void armForNextMinute();

    QList<QPointer<QWidget>> m_views;
    QTimer m_timer;
};
