#pragma once

#include "core/todos/Todo.h"
#include "ui/todos/RowListView.h"
#include "ui/todos/TodoDelegate.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

class Desktop;
class MinuteClock;
class QMenu;
class Store;
class TodoListModel;

// The to-do list of the popup and of the reminder window, drawn by a delegate over a model
// keyed by id, so thousands of to-dos cost one painted line each and a change of one to-do
// touches one row. Real widgets exist only where a row needs them: an open editor, a shown
// guide.
//
// Main list (the default): the empty state, "할 일" and "예약" with their headings, the done bar
// "완료 {n}개" that opens the done to-dos and offers "모두 지우기" (asked through the desktop).
// Reminder list: setReminderIds() lists only those active to-dos, guides shown at once.
//
// Keyboard: Up/Down move between rows (Up on the first row emits leftAtTop()), Space checks
// a to-do or opens the done bar, Return runs the row's guide button (show or hide the guide,
// or ask the web AI), F2 edits, the Menu key and Shift+F10 open the row's menu, Delete on the
// open done bar clears the done to-dos. Escape is left to the host once no editor or menu of
// the list is open. Every row is read by screen readers as its text, reminder and guide state.
class TodoListView : public RowListView {
    Q_OBJECT
public:
    TodoListView(Store* store, MinuteClock* clock, Desktop* desktop, QWidget* parent = nullptr);

    // Makes this a reminder list of the active to-dos among `ids`; may be called again.
    void setReminderIds(const QSet<QUuid>& ids);
    // The to-dos listed, top to bottom (in a reminder list: the ones a snooze applies to).
    QList<QUuid> listedIds() const;

    TodoListModel* listModel() const { return m_model; }
    // Puts the keyboard focus on the first row that acts, if there is one.
    void focusFirstRow();
    // The row's real widget (editor or guide box), for tests and hosts; null when none.
    QWidget* rowWidget(const QUuid& id) const;
    // Opens the editor of the to-do, as "수정…" does.
    void editTodo(const QUuid& id);
    // Opens the to-do's menu under its menu button; returns it (it closes itself).
    QMenu* openMenu(const QUuid& id);

    QSize sizeHint() const override;

signals:
    // The rows were brought up to date after a change of the store or of the ids: listedIds()
    // may differ (a reminder window recounts its subtitle here).
    void listedChanged();
    // Up was pressed on the first row: the host may hand the focus to what is above the list.
    void leftAtTop();

protected:
    int rowHeight(int row) const override;
    int layoutWidth() const override;
    void measure(int row) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Offers the rows' actions to screen readers.
    friend class TodoRowAccessible;

    const Todo* todoAt(const QModelIndex& index) const;
    void act(const QModelIndex& index, TodoDelegate::Part part);
    void runBadge(const Todo& todo);
    void askClearDone();
    QMenu* showMenu(const QModelIndex& index, const QPoint& globalPos);
    void syncWidgets();
    void syncWidget(const QUuid& id);
    void setKeyboardPlace(bool shown);
    void scrollToRow(const QUuid& id);
    void setHover(const QModelIndex& index, TodoDelegate::Part part);
    void updateSpinner();

    Store* m_store;
    Desktop* m_desktop;
    MinuteClock* m_clock;
    TodoListModel* m_model;
    TodoDelegate* m_delegate;
    QHash<QUuid, QPointer<QWidget>> m_widgets;
    QPointer<QMenu> m_menu;
    QPersistentModelIndex m_pressed;
    TodoDelegate::Part m_pressedPart = TodoDelegate::Part::none;
    int m_place = -1; // the keyboard's row while a change moves it away
    QTimer m_spinner;
};
