#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QString>
#include <QUuid>

#include <optional>

class QAbstractItemView;
class QModelIndex;
class TodoListModel;

// Where the parts of a row of a to-do list go and which part a point falls on: the delegate
// paints by it, the view takes clicks, keys and tooltips by it, and the accessible rows name
// their actions by it, so all three agree on every row.
class TodoRowLayout {
public:
    enum class Part { none, check, text, reminder, badge, menu, doneToggle, clearDone };

    static constexpr int side = 16;    // row margin left and right
    static constexpr int vertical = 7; // row margin above and below
    static constexpr int checkSize = 18;
    static constexpr int spacing = 10; // between the line's parts
    static constexpr int buttonSize = 22;
    static constexpr int guideIndent = 25;

    struct Geometry {
        QRect check, text, reminder, badge, menu, box;
        int lineBottom = 0;
    };
    struct Fonts {
        explicit Fonts(const QFont& base);
        QFont body, callout, headline, largeTitle;
        QFontMetrics bodyMetrics, calloutMetrics, headlineMetrics, largeTitleMetrics;
        // Asked for every row of every layout; the metrics look the font engine up each time.
        int bodyHeight, calloutHeight;
        int scrollBarWidth = 0;
    };

    // Both are kept, not owned: the delegate that holds this lives no longer than either.
    TodoRowLayout(TodoListModel* model, QAbstractItemView* view);

    // Where the parts of a to-do row go; `heightOnly` leaves out what only painting needs and,
    // unless `exact`, takes the text's height as the list laid it out.
    Geometry geometry(const QRect& rowRect, const QModelIndex& index, bool heightOnly = false,
                      bool exact = false) const;
    // The row's height at the list's width.
    int rowHeight(const QModelIndex& index) const;
    Part partAt(const QRect& rowRect, const QModelIndex& index, const QPoint& pos) const;
    QRect partRect(const QRect& rowRect, const QModelIndex& index, Part part) const;
    // The tooltip of a part, which is also the name a screen reader gives it.
    QString partText(const QModelIndex& index, Part part) const;
    bool hasBadge(const QModelIndex& index) const;
    // Measures the wrapped text of the row, once for each width. Rows not measured yet are
    // laid out as one line of text, so a long list costs its shaping only for the rows that
    // are shown; the list measures those and lays out again where the guess was wrong.
    void measure(const QModelIndex& index) const;
    // The width the rows are laid out in: the list's width less a scroll bar, whether the bar
    // shows or not, so that its coming and going never changes a row's height.
    int layoutWidth() const;
    int rowGap() const;
    const Fonts& fonts() const;
    // Forgets the measured rows and the fonts, after a font or style change.
    void clearCache();

private:
    // The text's wrapped height when measured at this width; otherwise one line, or, with
    // `exact`, measured now.
    int textHeight(const QUuid& id, const QString& text, int width, bool exact) const;

    TodoListModel* m_model;
    QAbstractItemView* m_view;
    struct Measured {
        int width;
        QString text;
        int height;
    };
    mutable QHash<QUuid, Measured> m_heights;
    mutable std::optional<Fonts> m_fonts;
};
