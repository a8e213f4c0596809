/*
 * Draws a to-do list from a model's rows and turns clicks, keys and menu choices on them into
 * calls on the store or changes of the model's view state. Mouse and keyboard handlers find a row
 * and a part of it and hand most actions to act(). The widgets are not updated there: the model
 * answers with rowStateChanged for one row or rowsSettled for a whole change, and syncWidget()
 * then creates, keeps or removes the row's editor or guide box. Row heights and hit tests come
 * from the delegate's layout, so a widget that comes or goes is followed by a new measurement.
 * Work that would delete an editor inside its own signal, or that needs the final row heights, is
 * queued to the event loop.
 */
#include "ui/todos/TodoListView.h"

#include "core/connect/WebHandoff.h"
#include "core/todos/Store.h"
#include "ui/common/Desktop.h"
#include "ui/common/MinuteClock.h"
#include "ui/todos/GuideBox.h"
#include "ui/todos/TodoActions.h"
#include "ui/todos/TodoEditor.h"
#include "ui/todos/TodoListAccessible.h"
#include "ui/todos/TodoListModel.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>

using Kind = TodoListModel::Kind;
using Part = TodoDelegate::Part;

// The delegate is given m_model, so the model has to be initialized first; the members are
// declared in that order for this reason.
TodoListView::TodoListView(Store* store, MinuteClock* clock, Desktop* desktop, QWidget* parent)
    : RowListView(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_clock(clock)
    , m_model(new TodoListModel(store, this))
    , m_delegate(new TodoDelegate(m_model, this))
{
    TodoListAccessible::install();
    // The keyboard stays at its place when its row leaves it (a tick, a snooze): on the row
    // that takes that place, not where Qt would put it (above, or into the done group).
    // Told before the selection model, which moves the current row first.
    auto keepPlace = [this](const QModelIndex&, int first, int last) {
        // With the keyboard on row 4 and rows 3 to 5 leaving, m_place becomes 3. A place already
        // noted is kept, so when one store change removes or moves several ranges, the first one
        // that takes the current row decides. Without a current row, row() is -1 and no range
        // matches.
        const int current = currentIndex().row();
        if (current >= first && current <= last && m_place < 0)
            m_place = first;
    };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, keepPlace);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [keepPlace](const QModelIndex& from, int first, int last, const QModelIndex&, int) {
                keepPlace(from, first, last);
            });
    setItemDelegate(m_delegate);
    // Has to follow the two connections above: slots run in the order they were connected, and the
    // selection model connects itself to the model in here. Set earlier, it would have moved the
    // current row before keepPlace could read it.
    setModel(m_model);
    setAccessibleName(QStringLiteral("할 일 목록"));
    setFrameShape(QFrame::NoFrame);
    // Rows are not selected; the current index alone says where the keyboard is.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Editors are opened by syncWidget() from the model's editing state, not by the view's own
    // triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and neither the hover nor
    // the pointing hand would follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);

    connect(m_model, &TodoListModel::rowStateChanged, this,
            [this](const QUuid& id) { syncWidget(id); });
    // The order matters: the keyboard's place is settled first, then the widgets are brought in
    // line, and only then are the rows measured, because a row's height depends on the widget it
    // holds. Listeners of listedChanged() therefore see a finished list.
    connect(m_model, &TodoListModel::rowsSettled, this, [this] {
        if (m_place >= 0) {
            // The row that moved into the place is tried first, then those below it, and last
            // those above. If the last of five rows left, m_place is 4 and four rows remain, so
            // the search starts at row 3.
            QModelIndex next = nextActing(std::min(m_place, m_model->rowCount() - 1), 1);
            if (!next.isValid())
                next = nextActing(m_place - 1, -1);
            // Cleared even when no row can take the keyboard, so that the next change can note its
            // own place.
            m_place = -1;
            if (next.isValid())
                setCurrentIndex(next);
        }
        syncWidgets();
        // A negative result means there is nothing to place again; otherwise it is passed on to
        // placeRows().
        if (const int changed = measureShown(); changed >= 0)
            placeRows(changed);
        updateSpinner();
        emit listedChanged();
    });

    if (m_clock) {
        // The reminder labels name days (오늘 09:00, 내일 09:00): they change at midnight.
        m_clock->watch(this, [] { return MinuteClock::toNextDay(); });
        // Only a repaint is needed, since the labels are worked out from the current time and no
        // row of the model changes.
        connect(m_clock, &MinuteClock::minuteChanged, viewport(), [this] { viewport()->update(); });
    }
    m_spinner.setInterval(100);
    // Ten times a second the spinner advances, and of the rows in sight only those with a pending
    // guide are repainted. The walk starts at the row under the top left corner and ends below the
    // viewport or after the last row, where index() gives an invalid index.
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        m_delegate->advanceSpinner();
        const QRect visible = viewport()->rect();
        for (QModelIndex i = indexAt(visible.topLeft());
             i.isValid() && visualRect(i).top() <= visible.bottom();
             i = m_model->index(i.row() + 1)) {
            if (const Todo* todo = todoAt(i); todo && todo->guideState == GuideState::pending)
                viewport()->update(visualRect(i));
        }
    });
    // Rows the model listed while it was being constructed came before the connections above, so
    // no signal has announced them here.
    syncWidgets();
}

void TodoListView::setReminderIds(const QSet<QUuid>& ids)
{
    m_model->setReminderIds(ids);
}

QList<QUuid> TodoListView::listedIds() const
{
    return m_model->todoIds();
}

QSize TodoListView::sizeHint() const
{
    return {400, 300};
}

// Gives null for headings, the done bar, the empty state and foreign indexes. The pointer leads
// into the model's own row, so it must not be kept across a call that can change the list; copy
// the to-do or its id instead.
const Todo* TodoListView::todoAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != m_model)
        return nullptr;
    const TodoListModel::Row& row = m_model->row(index.row());
    return row.kind == Kind::todo ? &row.todo : nullptr;
}

void TodoListView::focusFirstRow()
{
    const QModelIndex first = nextActing(0, 1);
    if (!first.isValid())
        return;
    // Set by hand because focusInEvent() turns the keyboard mark on only for Tab and Shift+Tab,
    // not for the reason used here.
    setKeyboardPlace(true);
    setCurrentIndex(first);
    setFocus(Qt::OtherFocusReason);
}

QWidget* TodoListView::rowWidget(const QUuid& id) const
{
    return m_widgets.value(id).data();
}

void TodoListView::editTodo(const QUuid& id)
{
    if (m_model->blocked())
        return;
    // Only the state is changed here; the model's rowStateChanged leads to syncWidget(), which
    // builds the editor.
    m_model->setEditing(id, true);
}

// A to-do with any guide state shows or hides its guide, done or not. Without one, the web
// provider opens the to-do's text as a page, but only for an active to-do and only if a URL could
// be made from it.
void TodoListView::runBadge(const Todo& todo)
{
    if (todo.guideState != GuideState::none) {
        m_model->toggleExpanded(todo.id);
        return;
    }
    if (m_store->provider() == Provider::web && !todo.done)
        if (const std::optional<QUrl> url = WebHandoff::url(*m_store, todo.text))
            m_desktop->openUrl(*url);
}

void TodoListView::askClearDone()
{
    // Requires the done to-dos to be open, so Delete on a closed done bar does not offer to clear
    // rows the user cannot see.
    if (m_model->blocked() || !m_model->showDone())
        return;
    const int count = int(m_store->doneTodos().size());
    Question question;
    question.text = QStringLiteral("완료한 할 일 %1개를 지우시겠습니까?").arg(count);
    question.acceptText = QStringLiteral("모두 지우기");
    question.rejectText = QStringLiteral("취소");
    question.destructive = true;
    if (m_desktop->ask(window(), question))
        m_store->clearDone();
}

// Does what a click or key on one part of a row means. The done bar is handled before the blocked
// check, so done to-dos can still be shown or hidden while the file is blocked; askClearDone()
// makes that check for itself.
void TodoListView::act(const QModelIndex& index, Part part)
{
    if (!index.isValid())
        return;
    const TodoListModel::Row& row = m_model->row(index.row());
    if (row.kind == Kind::doneBar) {
        if (part == Part::doneToggle)
            m_model->setShowDone(!m_model->showDone());
        else if (part == Part::clearDone)
            askClearDone();
        return;
    }
    // Everything a to-do row offers changes the list, so a blocked file leaves it inert.
    if (row.kind != Kind::todo || m_model->blocked())
        return;
    const Todo todo = row.todo; // the store's change below replaces the row
    switch (part) {
    case Part::check:
        m_store->toggle(todo.id);
        break;
    case Part::text:
        // Text without a guide has nothing to open, so a click on it does nothing beyond making
        // the row current.
        if (todo.guideState != GuideState::none)
            m_model->toggleExpanded(todo.id);
        break;
    case Part::reminder:
        editTodo(todo.id);
        break;
    case Part::badge:
        runBadge(todo);
        break;
    case Part::menu:
        showMenu(
            index,
            viewport()->mapToGlobal(
                m_delegate->layout().partRect(visualRect(index), index, Part::menu).bottomLeft()));
        break;
    default:
        break;
    }
}

QMenu* TodoListView::showMenu(const QModelIndex& index, const QPoint& globalPos)
{
    const Todo* todo = todoAt(index);
    if (!todo || m_model->blocked())
        return nullptr;
    // At most one row menu is open at a time. m_menu is a QPointer, so it turns null by itself
    // once a closed menu has been deleted.
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("할 일 메뉴"));
    // popup() returns at once and the choice comes later, when the row may have been replaced or
    // moved. The callback therefore holds the id and not the to-do pointer.
    const QUuid id = todo->id;
    TodoActions::fill(menu, *todo, m_store, [this, id] { editTodo(id); });
    m_menu = menu;
    menu->popup(globalPos);
    return menu;
}

QMenu* TodoListView::openMenu(const QUuid& id)
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return nullptr;
    const QModelIndex index = m_model->index(row);
    // Scrolled first, because visualRect() depends on the scroll position and the menu would
    // otherwise open where the row used to be.
    scrollTo(index);
    return showMenu(
        index,
        viewport()->mapToGlobal(
            m_delegate->layout().partRect(visualRect(index), index, Part::menu).bottomLeft()));
}

void TodoListView::setKeyboardPlace(bool shown)
{
    // The delegate draws the mark, so the current row has to be repainted for the switch to show.
    m_delegate->setKeyboardPlace(shown);
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

void TodoListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        setKeyboardPlace(true);
    const QModelIndex current = currentIndex();
    const Todo* todo = todoAt(current);
    const bool onDoneBar = current.isValid() && m_model->row(current.row()).kind == Kind::doneBar;
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    // The menu keys end here even on a row that has no menu, so they do not reach the base class.
    if (menuKey) {
        if (todo)
            act(current, Part::menu);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // The search starts one row beyond the current one: from row 5, Up begins at row 4 and
        // goes on upward past rows that do not act. Without a current row it begins at row 0.
        const QModelIndex next = nextActing(current.isValid() ? current.row() + step : 0, step);
        if (next.isValid()) {
            setCurrentIndex(next);
            scrollTo(next);
        } else if (step < 0) {
            // No acting row is left above, but a heading may be, so it is scrolled into view
            // before the host is told.
            scrollToTop();
            emit leftAtTop();
        }
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool home = event->key() == Qt::Key_Home;
        const QModelIndex next = home ? nextActing(0, 1) : nextActing(m_model->rowCount() - 1, -1);
        if (next.isValid())
            setCurrentIndex(next);
        // Goes to the real end of the list and not just to the new current row, so that a heading
        // above the first acting row is seen too.
        home ? scrollToTop() : scrollToBottom();
        return;
    }
    case Qt::Key_Space:
        if (todo)
            act(current, Part::check);
        else if (onDoneBar)
            act(current, Part::doneToggle);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The badge goes first, since it can also ask the web AI. A row without one falls back to
        // its text, which toggles a guide if there is one.
        if (todo && m_delegate->layout().hasBadge(current))
            act(current, Part::badge);
        else if (todo)
            act(current, Part::text);
        else if (onDoneBar)
            act(current, Part::doneToggle);
        return;
    case Qt::Key_F2:
        if (todo)
            editTodo(todo->id);
        return;
    case Qt::Key_Delete:
        if (onDoneBar)
            askClearDone();
        return;
    case Qt::Key_Escape:
        // Nothing of the list is open here (an editor or menu takes its own Escape): the host
        // closes.
        event->ignore();
        return;
    default:
        RowListView::keyPressEvent(event);
    }
}

void TodoListView::mousePressEvent(QMouseEvent* event)
{
    setKeyboardPlace(false);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Kept as a persistent index, so it follows the row if a store change moves it between press
    // and release, and becomes invalid if the row is removed.
    m_pressed = index;
    m_pressedPart =
        event->button() == Qt::LeftButton
            ? m_delegate->layout().partAt(visualRect(index), index, event->position().toPoint())
            : Part::none;
    // Any button makes the row current, while only the left one records a part for the release to
    // act on.
    if (actsOn(index))
        setCurrentIndex(index);
    setFocus(Qt::MouseFocusReason);
}

void TodoListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const Part part =
        event->button() == Qt::LeftButton
            ? m_delegate->layout().partAt(visualRect(index), index, event->position().toPoint())
            : Part::none;
    // Like a button: the press and the release on the same part.
    if (part != Part::none && index == m_pressed && part == m_pressedPart)
        act(index, part);
    m_pressed = QPersistentModelIndex();
    m_pressedPart = Part::none;
}

void TodoListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is one more click, not an edit request.
    mousePressEvent(event);
}

void TodoListView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const Part part =
        m_delegate->layout().partAt(visualRect(index), index, event->position().toPoint());
    const Todo* todo = todoAt(index);
    // Text counts as clickable only when there is a guide to toggle, matching what act() does with
    // it.
    const bool clickable =
        !m_model->blocked() &&
        (part == Part::check || part == Part::reminder || part == Part::badge ||
         part == Part::menu || part == Part::doneToggle || part == Part::clearDone ||
         (part == Part::text && todo && todo->guideState != GuideState::none));
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A part that is not clickable is passed on as none, so it gets no hover look although the
    // mouse is over its row.
    setHover(index, clickable ? part : Part::none);
}

void TodoListView::leaveEvent(QEvent* event)
{
    RowListView::leaveEvent(event);
    setHover({}, Part::none);
}

void TodoListView::setHover(const QModelIndex& index, Part part)
{
    const QModelIndex before = m_delegate->hoverIndex();
    // Mouse moves come in great numbers; nothing is repainted until the row or the part differs.
    if (index == before && part == m_delegate->hoverPart())
        return;
    if (before.isValid())
        viewport()->update(visualRect(before));
    m_delegate->setHover(index, part);
    if (index.isValid())
        viewport()->update(visualRect(index));
}

void TodoListView::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index;
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    } else {
        // Opened from the keyboard, the menu belongs to the current row and hangs under its menu
        // button, wherever the mouse is.
        index = currentIndex();
        global = viewport()->mapToGlobal(
            m_delegate->layout().partRect(visualRect(index), index, Part::menu).bottomLeft());
    }
    // A row being edited gets no row menu.
    if (todoAt(index) && !m_model->isEditing(todoAt(index)->id)) {
        setCurrentIndex(index);
        showMenu(index, global);
    }
}

void TodoListView::focusInEvent(QFocusEvent* event)
{
    RowListView::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        setKeyboardPlace(true);
    // A click picks its own row; moving to the first one first would scroll the list away
    // from under the mouse before the press lands.
    if (event->reason() != Qt::MouseFocusReason && !actsOn(currentIndex())) {
        const QModelIndex first = nextActing(0, 1);
        if (first.isValid())
            setCurrentIndex(first);
    }
}

void TodoListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    RowListView::currentChanged(current, previous);
    viewport()->update();
    // The row the keyboard is on is the one a screen reader reads.
    if (QAccessible::isActive() && hasFocus() && current.isValid()) {
        if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this)) {
            // The accessible children are numbered like the model's rows, so the row number picks
            // the child.
            if (QAccessibleInterface* row = list->child(current.row())) {
                QAccessibleEvent focus(row, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            }
        }
    }
}

void TodoListView::showEvent(QShowEvent* event)
{
    RowListView::showEvent(event);
    // The spinner rests while the list is hidden, so it is started again here if guides are still
    // pending.
    updateSpinner();
}

void TodoListView::hideEvent(QHideEvent* event)
{
    RowListView::hideEvent(event);
    m_spinner.stop();
}

void TodoListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_delegate->clearCache();
    RowListView::changeEvent(event);
}

void TodoListView::updateSpinner()
{
    // Both conditions are needed: an idle list and a hidden one must not wake up ten times a
    // second.
    if (m_model->pendingCount() > 0 && isVisible())
        m_spinner.start();
    else
        m_spinner.stop();
}

void TodoListView::scrollToRow(const QUuid& id)
{
    // Once the row has its new height.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            // Carries out a layout that is still pending, so that scrollTo() works with the row's
            // final position. The row is then looked up again by id, because it may have moved or
            // gone since the call was queued.
            executeDelayedItemsLayout();
            if (const int row = m_model->rowOf(id); row >= 0)
                scrollTo(m_model->index(row));
        },
        Qt::QueuedConnection);
}

int TodoListView::rowHeight(int row) const
{
    return m_delegate->layout().rowHeight(m_model->index(row));
}

int TodoListView::layoutWidth() const
{
    return m_delegate->layout().layoutWidth();
}

void TodoListView::measure(int row) const
{
    m_delegate->layout().measure(m_model->index(row));
}

void TodoListView::resizeEvent(QResizeEvent* event)
{
    RowListView::resizeEvent(event);
    // The rows' wrapping follows the layout width, which a scroll bar coming or going leaves
    // alone; the empty state is as wide as the list.
    if (m_model->rowCount() > 0 && m_model->row(0).kind == Kind::emptyState)
        resizeRows(0, 0);
}

void TodoListView::syncWidgets()
{
    // Joins the to-dos that need a widget with those that have one; the second group is how
    // widgets of hidden or removed rows get cleaned up. The ids are gathered first because
    // syncWidget() changes m_widgets while it runs.
    QSet<QUuid> ids;
    for (const QUuid& id : m_model->idsWithWidgets())
        ids.insert(id);
    for (const QUuid& id : m_widgets.keys())
        ids.insert(id);
    for (const QUuid& id : std::as_const(ids))
        syncWidget(id);
}

// Makes the row's widget match the model's state and can be called again at any time. A widget of
// the right kind stays, one of the wrong kind is removed and, if needed, replaced: pressing F2
// with the guide open removes the box and puts an editor in its place. showsGuide() is false while
// editing, so the two kinds do not compete for one row.
void TodoListView::syncWidget(const QUuid& id)
{
    const int row = m_model->rowOf(id);
    QPointer<QWidget> widget = m_widgets.value(id);
    const bool editing = row >= 0 && m_model->isEditing(id);
    const bool guide = row >= 0 && m_model->showsGuide(id);
    auto* editor = qobject_cast<TodoEditor*>(widget.data());
    auto* box = qobject_cast<GuideBox*>(widget.data());
    // The casts give null for the other kind, so this holds for a widget nobody needs any more as
    // well as for one of the wrong kind.
    if (widget && !((editing && editor) || (guide && box))) {
        // Gone, or the other kind. The view only forgets a replaced index widget.
        if (row >= 0 && indexWidget(m_model->index(row)) == widget)
            setIndexWidget(m_model->index(row), nullptr);
        widget->hide();
        // Deleted later, not at once, because this can run while an event of the widget is still
        // being handled. It is hidden now so that it does not stay on screen until then.
        widget->deleteLater();
        widget = nullptr;
        m_widgets.remove(id);
    }
    if (row < 0)
        return;
    const Todo& todo = m_model->row(row).todo;
    // An editor that is already open is left as it is, so a store change does not overwrite what
    // the user is typing.
    if (editing && !widget) {
        auto* created = new TodoEditor(todo, m_store, m_clock);
        connect(created, &TodoEditor::finished, this, [this, id, created] {
            // The list takes the focus back when the editor had it, so the keyboard stays on
            // the row.
            const bool hadFocus = QApplication::focusWidget() == created ||
                                  created->isAncestorOf(QApplication::focusWidget());
            // After the editor's own handler has returned, since closing deletes the editor.
            QMetaObject::invokeMethod(
                this,
                [this, id, hadFocus] {
                    // This leads back into syncWidget(), which removes the editor, so the row has
                    // its plain form again before it is made current and the list takes the focus.
                    m_model->setEditing(id, false);
                    if (const int at = m_model->rowOf(id); at >= 0)
                        setCurrentIndex(m_model->index(at));
                    if (hadFocus)
                        setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        });
        connect(created, &TodoEditor::resized, this, [this, id] {
            // The row's new height has to be known before scrolling, or the grown part of the
            // editor could stay below the edge.
            resizeRows(m_model->rowOf(id), m_model->rowOf(id));
            scrollToRow(id);
        });
        m_widgets.insert(id, created);
        setIndexWidget(m_model->index(row), created);
        created->setFocus(Qt::OtherFocusReason);
        setCurrentIndex(m_model->index(row));
        // Opened near the bottom, its buttons would be out of sight.
        scrollToRow(id);
    } else if (guide) {
        // Unlike the editor, an existing box is filled again on each call, so a guide that arrives
        // or changes shows up without a new widget.
        if (!box) {
            box = new GuideBox(m_desktop);
            m_widgets.insert(id, box);
            setIndexWidget(m_model->index(row), box);
        }
        box->setTodo(todo);
        box->setEnabled(true);
    }
    // Its height follows the widget that came, went or changed.
    resizeRows(row, row);
}
