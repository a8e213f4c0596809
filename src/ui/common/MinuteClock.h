#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

// Ticks when what a visible view shows changes with the time, and only then: a view that shows
// the minute gets a tick at the start of every minute, one that shows days (오늘, 내일) a tick
// at midnight. A closed popup, or an open one whose labels stay as they are, costs no wake-ups.
class MinuteClock : public QObject {
    Q_OBJECT
public:
    // Milliseconds until what a view shows changes with the time next; nothing when it does not.
    using NextChange = std::function<std::optional<qint64>()>;

    explicit MinuteClock(QObject* parent = nullptr);

    // The clock ticks for `view` while it is visible: at the start of every minute, or, given
    // `next`, when that says.
    void watch(QWidget* view, NextChange next = {});
    // What a view shows changed in another way (the list, a draft): asks the views again when
    // they change next.
    void rearm();
    // The clock was set or the zone changed, or the machine woke: every view is told now.
    void tickNow();
    bool running() const { return m_timer.isActive(); }
    // Until the next tick; -1 while the clock does not run.
    int msecsToTick() const { return m_timer.isActive() ? m_timer.remainingTime() : -1; }

    // Milliseconds to the start of the next minute, and to the next local midnight or change of
    // the zone's offset, whichever is first.
    static qint64 toNextMinute();
    static qint64 toNextDay();

signals:
    void minuteChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watcher {
        QPointer<QWidget> view;
        NextChange next;
    };
    void update();
    void arm();

    QList<Watcher> m_views;
    QTimer m_timer;
};
