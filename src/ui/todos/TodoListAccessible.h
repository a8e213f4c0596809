#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QUuid>

#include <utility>

class TodoListView;

// The list as screen readers see it: one child per row of the model, though the rows are
// painted, not widgets. Qt's own item-view support would read the rows but offer none of their
// buttons; these rows offer them as actions.
class TodoListAccessible : public QAccessibleWidget {
public:
    explicit TodoListAccessible(TodoListView* view);
    ~TodoListAccessible() override;

    // Makes Qt ask this class for every TodoListView; safe to call more than once.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    TodoListView* view() const;

private:
    using Key = std::pair<int, QUuid>; // the row's kind and to-do, as the model keys its rows
    Key keyOf(int row) const;
    void forget(int first, int last);
    void forgetRows();

    // By the row each one reads, which follows its row as others come and go: a change costs
    // the rows it removes, never a new interface for every row below it.
    mutable QHash<Key, QAccessible::Id> m_rows;
    // Those of the rows removed last: the removal may come from one of their own actions, and
    // a reader may still hold one, so they live on, invalid, until the next removal.
    QList<QAccessible::Id> m_gone;
    QMetaObject::Connection m_removals;
    QMetaObject::Connection m_reset;
};
