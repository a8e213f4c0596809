#pragma once

#include "ui/todos/RowHeights.h"

#include <QAbstractItemView>

// An item view of one column of rows that keeps its rows' heights itself, through the model's
// insertions, removals and moves: a change of a few rows sizes those rows and places the rest
// by one pass of additions. Qt's list view lays every row out anew on each change, which for a
// long list costs every row's size for one toggle. The rows are painted by the delegate; what
// a row's height is and which rows to measure exactly is the subclass's.
class RowListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    // A row's height at the list's width now.
    virtual int rowHeight(int row) const = 0;
    // The width the heights follow: when it changes, every row is sized anew.
    virtual int layoutWidth() const = 0;
    // Measures a row that is in sight or a page from it, before its height is asked again.
    virtual void measure(int row) const = 0;

    // Every row's height anew, at the next layout: after a reset, another font or style.
    void relayoutAll();
    // The heights of these rows anew, and the rows placed by them.
    void resizeRows(int first, int last);
    // Measures the rows shown and a page around them; the first row whose height changed, or
    // -1.
    int measureShown();
    // The scroll bar and the row widgets follow the heights; the rows from `from` on, which
    // moved or changed, are painted again.
    void placeRows(int from = 0);
    bool actsOn(const QModelIndex& index) const;
    // The first row from `from` on, going by `step`, that takes the keyboard.
    QModelIndex nextActing(int from, int step) const;

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void reset() override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Works every row's height out once they are stale or the width changed.
    void ensureHeights() const;

    mutable RowHeights m_heights;
    mutable bool m_stale = true;
    mutable int m_width = -1; // the layout width the heights were worked out at
};
