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
    // Whether the keyboard's place is drawn: only once the keyboard moved in the list, so a
    // click leaves no box behind.
    void setKeyboardPlace(bool shown) { m_keyboardPlace = shown; }
    // Advances the spinner of pending guides.
    void advanceSpinner() { m_spin = (m_spin + 1) % 12; }
    // Forgets the measured rows and the fonts, after a font or style change.
    void clearCache();
    // Measures the wrapped text of the row, once for each width. Rows not measured yet are
    // laid out as one line of text, so a long list costs its shaping only for the rows that
    // are shown; the list measures those and lays out again where the guess was wrong.
    void measure(const QModelIndex& index) const;
    // The width the rows are laid out in: the list's width less a scroll bar, whether the bar
    // shows or not, so that its coming and going never changes a row's height.
    int layoutWidth() const;

private:
    struct Geometry {
        QRect check, text, reminder, badge, menu, box;
        int lineBottom = 0;
    };
    // Where the parts of a to-do row go; `heightOnly` leaves out what only painting needs and,
    // unless `exact`, takes the text's height as the list laid it out.
    Geometry geometry(const QRect& rowRect, const QModelIndex& index, bool heightOnly = false,
                      bool exact = false) const;
    // The text's wrapped height when measured at this width; otherwise one line, or, with
    // `exact`, measured now.
    int textHeight(const QUuid& id, const QString& text, int width, bool exact) const;
    struct Fonts {
        explicit Fonts(const QFont& base);
        QFont body, callout, headline, largeTitle;
        QFontMetrics bodyMetrics, calloutMetrics, headlineMetrics, largeTitleMetrics;
        // Asked for every row of every layout; the metrics look the font engine up each time.
        int bodyHeight, calloutHeight;
        int scrollBarWidth = 0;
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
    bool m_keyboardPlace = false;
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
