#include "ui/todos/TodoListAccessible.h"

#include "ui/todos/TodoListView.h"
#include "ui/todos/TodoRowAccessible.h"

#include <QAbstractItemModel>

namespace {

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
}

TodoListAccessible::~TodoListAccessible()
{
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

void TodoListAccessible::forgetRows()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_moved))
        QAccessible::deleteAccessibleInterface(id);
    m_rows.clear();
    m_moved.clear();
}

int TodoListAccessible::childCount() const
{
    return view()->model()->rowCount();
}

QAccessibleInterface* TodoListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const auto found = m_rows.constFind(index);
    if (found != m_rows.cend()) {
        auto* known = static_cast<TodoRowAccessible*>(QAccessible::accessibleInterface(*found));
        if (known->row() == index)
            return known;
        // Its row moved or went: a reader may still hold it, so it lives on until it is invalid.
        m_moved.append(*found);
        m_rows.remove(index);
    }
    for (qsizetype i = m_moved.size() - 1; i >= 0; --i) {
        if (!QAccessible::accessibleInterface(m_moved[i])->isValid())
            QAccessible::deleteAccessibleInterface(m_moved.takeAt(i));
    }
    auto* row = new TodoRowAccessible(view(), view()->model()->index(index, 0));
    m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int TodoListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const TodoRowAccessible*>(child);
    return row && row->isValid() && row->parent() == this ? row->row() : -1;
}

QAccessibleInterface* TodoListAccessible::childAt(int x, int y) const
{
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* TodoListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}
