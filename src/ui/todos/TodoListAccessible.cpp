/*
 * Answers a screen reader's questions about the list by creating a row's interface when it is
 * first asked for and finding it again by the row's key. The interfaces are registered with Qt and
 * only their ids are kept here, in m_rows while the row stands and in m_gone after its removal.
 * The model's signals move ids between the two or drop them, and they must come before the rows
 * go, since the keys are read from the model.
 */
#include "ui/todos/TodoListAccessible.h"

#include "ui/todos/TodoListModel.h"
#include "ui/todos/TodoListView.h"
#include "ui/todos/TodoRowAccessible.h"

#include <QAbstractItemModel>

namespace {

// The class name is what justifies the cast. Null leaves the object to other factories.
QAccessibleInterface* create(const QString& className, QObject* object)
{
    if (className == u"TodoListView" && object && object->isWidgetType())
        return new TodoListAccessible(static_cast<TodoListView*>(object));
    return nullptr;
}

} // namespace

TodoListAccessible::TodoListAccessible(TodoListView* view)
    : QAccessibleWidget(view, QAccessible::List)
{
    // A removed row's interface is let go of: asking for the row that now stands there gets
    // that row's.
    m_removals =
        QObject::connect(view->listModel(), &QAbstractItemModel::rowsAboutToBeRemoved, view,
                         [this](const QModelIndex&, int first, int last) { forget(first, last); });
    m_reset = QObject::connect(view->listModel(), &QAbstractItemModel::modelAboutToBeReset, view,
                               [this] { forgetRows(); });
}

TodoListAccessible::~TodoListAccessible()
{
    // The connections have the view as context but capture this object, so they would call into a
    // deleted interface if the view outlived it.
    QObject::disconnect(m_removals);
    QObject::disconnect(m_reset);
    forgetRows();
}

void TodoListAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(create);
        return true;
    }();
    Q_UNUSED(installed);
}

TodoListView* TodoListAccessible::view() const
{
    return static_cast<TodoListView*>(widget());
}

// The row must exist in the model. Headings stand for no to-do, so the kind keeps their keys
// apart.
TodoListAccessible::Key TodoListAccessible::keyOf(int row) const
{
    const TodoListModel::Row& r = view()->listModel()->row(row);
    return {int(r.kind), r.todo.id};
}

// The ids of the previous removal are deleted before the new ones join. A row no reader asked for
// has no entry and is passed over.
void TodoListAccessible::forget(int first, int last)
{
    for (const QAccessible::Id id : std::as_const(m_gone))
        QAccessible::deleteAccessibleInterface(id);
    m_gone.clear();
    for (int row = first; row <= last; ++row) {
        if (const auto found = m_rows.constFind(keyOf(row)); found != m_rows.cend()) {
            m_gone.append(*found);
            m_rows.erase(found);
        }
    }
}

void TodoListAccessible::forgetRows()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_gone))
        QAccessible::deleteAccessibleInterface(id);
    m_rows.clear();
    m_gone.clear();
}

int TodoListAccessible::childCount() const
{
    return view()->model()->rowCount();
}

QAccessibleInterface* TodoListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const Key key = keyOf(index);
    if (const auto found = m_rows.constFind(key); found != m_rows.cend())
        return QAccessible::accessibleInterface(*found);
    auto* row = new TodoRowAccessible(view(), view()->model()->index(index, 0));
    // Registering hands the interface to Qt, so it is later deleted through its id.
    m_rows.insert(key, QAccessible::registerAccessibleInterface(row));
    return row;
}

int TodoListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const TodoRowAccessible*>(child);
    // A removed row's interface, another list's row and any other kind of interface give -1.
    return row && row->isValid() && row->parent() == this ? row->row() : -1;
}

QAccessibleInterface* TodoListAccessible::childAt(int x, int y) const
{
    // The reader gives screen coordinates, while indexAt() expects the viewport's.
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* TodoListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}
