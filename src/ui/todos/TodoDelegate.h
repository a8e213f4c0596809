#pragma once

#include "ui/common/Icons.h"
#include "ui/todos/TodoRowLayout.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QUuid>

#include <optional>

class QAbstractItemView;
class TodoListModel;

// Paints every row of a to-do list: headings, the empty state, the done bar and the to-do
// lines with their check button, reminder label, guide badge and menu button, where its
// TodoRowLayout puts them. Nothing here is a widget; the view asks the layout where a click or
// a key lands. A row's real widgets (the editor, a shown guide) are the view's index widgets,
// placed by updateEditorGeometry().
class TodoDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Part = TodoRowLayout::Part;

    TodoDelegate(TodoListModel* model, QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the parts of a row go, shared with the view and the accessible rows.
    const TodoRowLayout& layout() const { return m_layout; }

    // The button under the mouse, drawn with a light background as buttons are.
    void setHover(const QModelIndex& index, Part part);
    QModelIndex hoverIndex() const { return m_hoverIndex; }
    Part hoverPart() const { return m_hoverPart; }
    // Whether the keyboard's place is drawn: only once the keyboard moved in the list, so a
    // click leaves no box behind.
    void setKeyboardPlace(bool shown) { m_keyboardPlace = shown; }
    // Advances the spinner of pending guides.
    void advanceSpinner() { m_spin = (m_spin + 1) % 12; }
    // Forgets the measured rows and the fonts, after a font or style change.
    void clearCache();

private:
    using Geometry = TodoRowLayout::Geometry;
    QPixmap symbol(Icons::Symbol symbol, const QColor& color, int size) const;

    void paintTodo(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintHeading(QPainter* p, const QRect& rect, const QString& title, int count) const;
    void paintDoneBar(QPainter* p, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;
    void paintEmptyState(QPainter* p, const QRect& rect) const;
    void paintSpinner(QPainter* p, const QRect& rect, const QColor& color) const;

    TodoListModel* m_model;
    QAbstractItemView* m_view;
    int m_spin = 0;
    bool m_keyboardPlace = false;
    QPersistentModelIndex m_hoverIndex;
    Part m_hoverPart = Part::none;
    TodoRowLayout m_layout;
    mutable QHash<QString, QPixmap> m_symbols;
};
