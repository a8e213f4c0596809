#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QList>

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
    void forgetRows();

    mutable QHash<int, QAccessible::Id> m_rows; // by the row each one reads
    mutable QList<QAccessible::Id> m_moved;
};
