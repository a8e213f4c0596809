#pragma once

#include "core/todos/Todo.h"

#include <QList>
#include <QSize>
#include <QTime>
#include <QWidget>

class AppHeader;
class DefaultButton;
class Desktop;
class MinuteClock;
class QLabel;
class QPushButton;
class QToolButton;
class ReminderList;
class SaveNotice;
class Store;
class TodoListView;

// The reminder window's content: the listed to-dos that are still open and due with the daily
// times, their guides shown at once, a snooze for all of them and "확인". Everything shown is
// derived from the store and the list; it holds nothing of its own.
class ReminderView : public QWidget {
    Q_OBJECT
public:
    // The smallest content the window may be resized to, and the size it opens at.
    static constexpr QSize minimumContentSize{460, 360};
    static constexpr QSize openingSize{520, 560};

    ReminderView(Store* store, ReminderList* list, MinuteClock* clock, Desktop* desktop,
                 QWidget* parent = nullptr);

    // The store's active to-dos that the list names, in the store's order.
    QList<Todo> items() const;
    QSize sizeHint() const override { return openingSize; }

    // The clock's text: the hour with its AM/PM marker and the minute, "오후 3:07".
    static QString clockText(const QTime& time);

signals:
    // "확인", or a snooze that was saved: the host closes the window.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshClock();
    void snooze(int minutes);
    void applyStyle();

    Store* m_store;
    ReminderList* m_list;
    AppHeader* m_header;
    QLabel* m_clock;
    SaveNotice* m_notice;
    QWidget* m_noticeBox;
    TodoListView* m_rows;
    QToolButton* m_snooze;
    QPushButton* m_confirm;
    DefaultButton* m_defaultButton = nullptr;
};
