#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

class TodoListView;

// One painted row of a to-do list for screen readers: a to-do reads as its text, reminder and
// guide state and offers done, the menu and its guide button; a heading reads with its count;
// the done bar opens and clears. The row's real widget (an editor, a shown guide) is its child.
class TodoRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TodoRowAccessible(TodoListView* view, const QModelIndex& index);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

    static const QString& clearDoneAction();
    // The row it reads now, or -1 once its row is gone.
    int row() const { return m_index.row(); }

private:
    QWidget* rowWidget() const;

    QPointer<TodoListView> m_view;
    QPersistentModelIndex m_index;
};
