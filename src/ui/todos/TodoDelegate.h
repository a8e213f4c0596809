#pragma once

#include "ui/common/Icons.h"

#include <QFontMetrics>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QUuid>

#include <optional>

class QAbstractItemView;
class TodoListModel;

// Paints every row of a to-do list: headings, the empty state, the done bar and the to-do
// lines with their check button, reminder label, guide badge and menu button. Nothing here is
// a widget; the view asks partAt() where a click or a key lands. A row's real widgets (the
// editor, a shown guide) are the view's index widgets, placed by updateEditorGeometry().
class TodoDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { none, check, text, reminder, badge, menu, doneToggle, clearDone };

    TodoDelegate(TodoListModel* model, QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    Part partAt(const QRect& rowRect, const QModelIndex& index, const QPoint& pos) const;
    QRect partRect(const QRect& rowRect, const QModelIndex& index, Part part) const;
    // The tooltip of a part, which is also the name a screen reader gives it.
    QString partText(const QModelIndex& index, Part part) const;
    bool hasBadge(const QModelIndex& index) const;

    // The button under the mouse, drawn with a light background as buttons are.
    void setHover(const QModelIndex& index, Part part);
    QModelIndex hoverIndex() const { return m_hoverIndex; }
    Part hoverPart() const { return m_hoverPart; }
    // Advances the spinner of pending guides.
    void advanceSpinner() { m_spin = (m_spin + 1) % 12; }
    // Forgets the measured rows, after a font change.
    void clearCache();

private:
    struct Geometry {
        QRect check, text, reminder, badge, menu, box;
        int lineBottom = 0;
    };
    Geometry geometry(const QRect& rowRect, const QModelIndex& index,
                      bool heightOnly = false) const;
    int textHeight(const QUuid& id, const QString& text, int width) const;
    struct Fonts {
        explicit Fonts(const QFont& base);
        QFont body, callout, headline, largeTitle;
        QFontMetrics bodyMetrics, calloutMetrics, headlineMetrics, largeTitleMetrics;
    };
    const Fonts& fonts() const;
    QPixmap symbol(Icons::Symbol symbol, const QColor& color, int size) const;
    int rowGap() const;

    void paintTodo(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintHeading(QPainter* p, const QRect& rect, const QString& title, int count) const;
    void paintDoneBar(QPainter* p, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;
    void paintEmptyState(QPainter* p, const QRect& rect) const;
    void paintSpinner(QPainter* p, const QRect& rect, const QColor& color) const;

    TodoListModel* m_model;
    QAbstractItemView* m_view;
    int m_spin = 0;
    QPersistentModelIndex m_hoverIndex;
    Part m_hoverPart = Part::none;
    struct Measured {
        int width;
        QString text;
        int height;
    };
    mutable QHash<QUuid, Measured> m_heights;
    mutable QHash<QString, QPixmap> m_symbols;
    mutable std::optional<Fonts> m_fonts;
};
