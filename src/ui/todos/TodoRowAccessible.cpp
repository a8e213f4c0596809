/*
 * Answers questions about one painted row by asking the model and the view each time; it keeps no
 * copy of the row's data, so a moved or changed row reads as it is now. Role, state and actions
 * depend on the row's kind. An action takes two steps: actionNames lists what can be done at the
 * moment, and doAction accepts a name from that list and passes the view the matching part of the
 * row. Once the view or the row is gone, the row reports itself invalid and offers nothing.
 */
#include "ui/todos/TodoRowAccessible.h"

#include "core/todos/Store.h"
#include "ui/todos/TodoListModel.h"
#include "ui/todos/TodoListView.h"

#include <QWidget>
#include <QWindow>

using Kind = TodoListModel::Kind;
using Part = TodoDelegate::Part;

TodoRowAccessible::TodoRowAccessible(TodoListView* view, const QModelIndex& index)
    : m_view(view)
    , m_index(index)
{
}

const QString& TodoRowAccessible::clearDoneAction()
{
    static const QString name = QStringLiteral("clearDone");
    return name;
}

bool TodoRowAccessible::isValid() const
{
    // The guarded pointer turns null when the view is destroyed, and the persistent index turns
    // invalid when its row is removed. Methods that read the model check both here first.
    return m_view && m_index.isValid();
}

QObject* TodoRowAccessible::object() const
{
    return nullptr;
}

QWindow* TodoRowAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QWidget* TodoRowAccessible::rowWidget() const
{
    return isValid() ? m_view->indexWidget(m_index) : nullptr;
}

QAccessibleInterface* TodoRowAccessible::childAt(int x, int y) const
{
    QAccessibleInterface* inner = child(0);
    return inner && inner->rect().contains(x, y) ? inner : nullptr;
}

QAccessibleInterface* TodoRowAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QAccessibleInterface* TodoRowAccessible::child(int index) const
{
    QWidget* widget = rowWidget();
    return index == 0 && widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

int TodoRowAccessible::childCount() const
{
    return rowWidget() ? 1 : 0;
}

int TodoRowAccessible::indexOfChild(const QAccessibleInterface* inner) const
{
    // Comparing pointers works because Qt caches the interface of a widget and hands out the same
    // one again.
    return inner && inner == child(0) ? 0 : -1;
}

QString TodoRowAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || t != QAccessible::Name)
        return {};
    return m_index.data(Qt::AccessibleTextRole).toString();
}

QRect TodoRowAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = m_view->visualRect(m_index);
    // visualRect is in the viewport's coordinates, so the viewport has to map it; the view's own
    // origin lies outside its frame.
    return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role TodoRowAccessible::role() const
{
    if (!isValid())
        return QAccessible::NoRole;
    switch (Kind(m_index.data(TodoListModel::KindRole).toInt())) {
    case Kind::activeHeading:
    case Kind::scheduledHeading:
        return QAccessible::Heading;
    case Kind::emptyState:
        return QAccessible::StaticText;
    case Kind::doneBar:
        return QAccessible::Button;
    case Kind::todo:
        return QAccessible::ListItem;
    }
    return QAccessible::ListItem;
}

QAccessible::State TodoRowAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const TodoListModel* model = m_view->listModel();
    const TodoListModel::Row& row = model->row(m_index.row());
    const bool acts = row.kind == Kind::todo || row.kind == Kind::doneBar;
    state.focusable = acts;
    state.focused = acts && m_view->hasFocus() && m_view->currentIndex() == m_index;
    // A row partly in view counts as on screen; an empty rectangle intersects nothing and so
    // counts as off screen.
    state.offscreen = !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
    if (row.kind == Kind::doneBar) {
        state.expandable = true;
        state.expanded = model->showDone();
        state.collapsed = !model->showDone();
    }
    if (row.kind == Kind::todo) {
        // Matches actionNames, which offers nothing for a to-do while the model is blocked.
        state.disabled = model->blocked();
        state.checkable = true;
        state.checked = row.todo.done;
        if (row.todo.guideState != GuideState::none) {
            state.expandable = true;
            state.expanded = model->isExpanded(row.todo.id);
            state.collapsed = !state.expanded;
        }
    }
    return state;
}

void* TodoRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller casts the bare pointer back to the action interface. That is the second base
    // class and lies at another address than this object's start, so the cast must come before the
    // pointer loses its type.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList TodoRowAccessible::actionNames() const
{
    if (!isValid())
        return {};
    const TodoListModel* model = m_view->listModel();
    const TodoListModel::Row& row = model->row(m_index.row());
    if (row.kind == Kind::doneBar) {
        QStringList names{pressAction()};
        // The same condition under which the layout gives the clear button a place: an open,
        // unblocked bar offers press and clear, a folded one press alone.
        if (model->showDone() && !model->blocked())
            names.append(clearDoneAction());
        return names;
    }
    if (row.kind != Kind::todo || model->blocked())
        return {};
    QStringList names{toggleAction(), showMenuAction()};
    // Press needs something to act on: a guide to open or a badge to click. A plain to-do offers
    // just toggle and menu.
    if (row.todo.guideState != GuideState::none || m_view->m_delegate->layout().hasBadge(m_index))
        names.append(pressAction());
    return names;
}

QString TodoRowAccessible::localizedActionName(const QString& name) const
{
    if (!isValid())
        return {};
    const TodoListModel* model = m_view->listModel();
    const TodoListModel::Row& row = model->row(m_index.row());
    if (row.kind == Kind::doneBar) {
        if (name == clearDoneAction())
            return QStringLiteral("모두 지우기");
        return model->showDone() ? QStringLiteral("접기") : QStringLiteral("펼치기");
    }
    if (name == toggleAction())
        return m_view->m_delegate->layout().partText(m_index, Part::check);
    if (name == showMenuAction())
        return m_view->m_delegate->layout().partText(m_index, Part::menu);
    if (name == pressAction()) {
        // Without a guide, press can be on offer only because of the badge, so the badge's own
        // text names it.
        if (row.todo.guideState == GuideState::none)
            return m_view->m_delegate->layout().partText(m_index, Part::badge);
        return model->isExpanded(row.todo.id) ? QStringLiteral("처리 방법 숨기기")
                                              : QStringLiteral("처리 방법 보기");
    }
    return {};
}

QString TodoRowAccessible::localizedActionDescription(const QString& name) const
{
    return localizedActionName(name);
}

void TodoRowAccessible::doAction(const QString& name)
{
    // The row may have changed since its actions were read out: a clear asked for after the bar
    // was folded is dropped here. An invalid row has an empty list, so the view is not touched
    // below.
    if (!actionNames().contains(name))
        return;
    const TodoListModel::Row& row = m_view->listModel()->row(m_index.row());
    if (row.kind == Kind::doneBar) {
        m_view->act(m_index, name == clearDoneAction() ? Part::clearDone : Part::doneToggle);
        return;
    }
    if (name == toggleAction())
        m_view->act(m_index, Part::check);
    else if (name == showMenuAction())
        m_view->act(m_index, Part::menu);
    else if (m_view->m_delegate->layout().hasBadge(m_index))
        m_view->act(m_index, Part::badge);
    else
        m_view->act(m_index, Part::text);
}

QStringList TodoRowAccessible::keyBindingsForAction(const QString& name) const
{
    if (name == toggleAction())
        return {QStringLiteral("Space")};
    if (name == showMenuAction())
        return {QStringLiteral("Menu"), QStringLiteral("Shift+F10")};
    if (name == pressAction())
        return {QStringLiteral("Return")};
    if (name == clearDoneAction())
        return {QStringLiteral("Delete")};
    return {};
}
