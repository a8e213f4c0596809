/*
 * Scrolls, paints and hit-tests one column of rows from the heights in m_heights, which mirror the
 * model row for row. Model signals patch those heights and then call placeRows(), which sets the
 * scroll range before repainting from the first affected row down. A reset, a new font or another
 * width marks everything stale instead, and ensureHeights() rebuilds it from estimates the next
 * time a position is needed. measureShown() then replaces the estimates near the viewport with
 * exact heights. Rows live in content coordinates; subtracting verticalOffset() gives viewport
 * coordinates.
 */
#include "ui/todos/RowListView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

RowListView::RowListView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void RowListView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    // What the item view has no virtual slot for; insertions and changes come through its own.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // While stale, the heights no longer have to match the model: ensureHeights() will
                // read its row count afresh, so there is nothing to patch.
                if (!m_stale)
                    m_heights.remove(first, last);
                // After the removal, `first` is the row that followed the removed ones, so
                // painting starts where they were.
                placeRows(first);
            });
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int, const QModelIndex&, int before) {
                // The model gives the destination as it was before the move, while QList::move
                // wants the final place: row 2 moved before row 5 ends at 4.
                if (!m_stale)
                    m_heights.move(first, before > first ? before - 1 : before);
                placeRows(std::min(first, before));
            });
    relayoutAll();
}

void RowListView::relayoutAll()
{
    // Only marks the heights, so several calls in a row cost one rebuild. A hidden list schedules
    // nothing, as showEvent() picks the flag up.
    m_stale = true;
    if (isVisible())
        scheduleDelayedItemsLayout();
}

void RowListView::ensureHeights() const
{
    const int width = layoutWidth();
    if (!m_stale && width == m_width)
        return;
    // Asks rowHeight() for every row, the costly step that the patching elsewhere avoids. Without
    // a model the list of heights becomes empty.
    m_heights.reset(model() ? model()->rowCount() : 0, [this](int row) { return rowHeight(row); });
    m_stale = false;
    m_width = width;
    // Estimates until then: the rows in sight are measured at the next layout.
    if (isVisible())
        const_cast<RowListView*>(this)->scheduleDelayedItemsLayout();
}

void RowListView::resizeRows(int first, int last)
{
    // Stale heights are rebuilt whole later, and an invalid index arrives here as row -1.
    if (m_stale || first < 0)
        return;
    int changed = -1;
    // Going upwards leaves `changed` at the topmost row that really changed. If none did, nothing
    // is placed or painted again.
    for (int row = last; row >= first; --row)
        if (row < m_heights.count() && m_heights.set(row, rowHeight(row)))
            changed = row;
    if (changed >= 0)
        placeRows(changed);
}

void RowListView::placeRows(int from)
{
    // This comes first because a shorter list can pull the scroll position back, and the offset
    // read below must be the new one.
    updateGeometries();
    // The rows above `from` stay where they are: the area from its top down is painted again.
    const int top = from <= 0                  ? 0
                    : from < m_heights.count() ? m_heights.top(from) - verticalOffset()
                                               : m_heights.total() - verticalOffset();
    // A `from` past the last row, as after removing the tail, paints from the end of the content
    // so the old rows are wiped. A top below the viewport needs no paint at all.
    if (top < viewport()->height())
        viewport()->update(QRect(0, std::max(top, 0), viewport()->width(),
                                 viewport()->height() - std::max(top, 0)));
}

int RowListView::measureShown()
{
    // Hidden, the list has no place for its rows yet: they are measured once it shows.
    if (!isVisible() || !model() || model()->rowCount() == 0)
        return -1;
    ensureHeights();
    const int page = viewport()->height();
    const int offset = verticalOffset();
    // A page above and below, so a short scroll meets measured rows.
    const int first = std::max(m_heights.rowAt(std::max(offset - page, 0)), 0);
    // With an offset of 1000 and a page of 400, this covers the rows from y = 600 to y = 1800. The
    // loop reads each top after the rows above it were set, so the window follows the measured
    // heights as they grow or shrink.
    int changed = -1;
    for (int row = first; row < m_heights.count() && m_heights.top(row) <= offset + 2 * page;
         ++row) {
        measure(row);
        if (m_heights.set(row, rowHeight(row)) && changed < 0)
            changed = row;
    }
    return changed;
}

bool RowListView::actsOn(const QModelIndex& index) const
{
    return index.isValid() && (index.flags() & Qt::ItemIsSelectable);
}

QModelIndex RowListView::nextActing(int from, int step) const
{
    // A start outside the rows, such as -1 when moving up from the first, gives an invalid index.
    for (int i = from; i >= 0 && i < model()->rowCount(); i += step)
        if (actsOn(model()->index(i, 0)))
            return model()->index(i, 0);
    return {};
}

void RowListView::doItemsLayout()
{
    // Both steps precede the base class, whose layout updates the geometries and so has to find
    // the measured heights.
    ensureHeights();
    measureShown();
    QAbstractItemView::doItemsLayout();
}

QRect RowListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    ensureHeights();
    // The model can already hold rows that the heights do not know yet; those have no place.
    if (index.row() >= m_heights.count())
        return {};
    return QRect(0, m_heights.top(index.row()) - verticalOffset(), viewport()->width(),
                 m_heights.height(index.row()));
}

QModelIndex RowListView::indexAt(const QPoint& point) const
{
    if (!model() || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    ensureHeights();
    // A point below the last row gives -1 and so no index, even though it is inside the viewport.
    const int row = m_heights.rowAt(point.y() + verticalOffset());
    return row >= 0 ? model()->index(row, 0) : QModelIndex();
}

int RowListView::verticalOffset() const
{
    // The bar's range is set in pixels, so its value is the offset itself.
    return verticalScrollBar()->value();
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    // `by` is a distance from the present position, since rect is in viewport coordinates. In a
    // viewport 300 high, whose bottom is 299, a row ending at 349 scrolls by 50, and a row in full
    // view by 0.
    int by = 0;
    switch (hint) {
    case EnsureVisible:
        // A row taller than the list shows its top.
        if (rect.top() < 0 || rect.height() > area.height())
            by = rect.top();
        else if (rect.bottom() > area.bottom())
            by = rect.bottom() - area.bottom();
        break;
    case PositionAtTop:
        by = rect.top();
        break;
    case PositionAtBottom:
        by = rect.bottom() - area.bottom();
        break;
    case PositionAtCenter:
        by = rect.center().y() - area.center().y();
        break;
    }
    // The bar clamps the value to its range, so centring a row near either end stops there.
    verticalScrollBar()->setValue(verticalOffset() + by);
}

QModelIndex RowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int at = current.isValid() ? current.row() : 0;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        return nextActing(at - 1, -1);
    case MoveDown:
    case MoveNext:
        return nextActing(at + 1, 1);
    case MoveHome:
        return nextActing(0, 1);
    case MoveEnd:
        return nextActing(rows - 1, -1);
    case MovePageUp:
    case MovePageDown: {
        ensureHeights();
        const int step = action == MovePageUp ? -1 : 1;
        // Clamped to the content so that rowAt() finds a row: from a top of 100, a page of 300
        // upwards gives -200, hence 0 and the first row.
        const int y = std::clamp(m_heights.top(at) + step * viewport()->height(), 0,
                                 std::max(m_heights.total() - 1, 0));
        const int target = std::max(m_heights.rowAt(y), 0);
        const QModelIndex next = nextActing(target, step);
        // When no row further on takes the keyboard, as with a heading at the very top, the search
        // turns back towards the start.
        return next.isValid() ? next : nextActing(target, -step);
    }
    default:
        return current;
    }
}

void RowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags)
{
    ensureHeights();
    const int offset = verticalOffset();
    // A rectangle reaching above the content starts at the first row, and one reaching below it
    // ends at the last. One that begins below every row selects nothing and leaves the selection
    // alone.
    const int first = m_heights.rowAt(std::max(rect.top() + offset, 0));
    int last = m_heights.rowAt(rect.bottom() + offset);
    if (first < 0)
        return;
    if (last < 0)
        last = m_heights.count() - 1;
    selectionModel()->select(QItemSelection(model()->index(first, 0), model()->index(last, 0)),
                             flags);
}

QRegion RowListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    // The rows of a range are contiguous, so the first and last rectangles joined cover those
    // between, including when both lie outside the viewport.
    for (const QItemSelectionRange& range : selection) {
        const QRect top = visualRect(model()->index(range.top(), 0));
        const QRect bottom = visualRect(model()->index(range.bottom(), 0));
        region += top.united(bottom).intersected(viewport()->rect());
    }
    return region;
}

void RowListView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    ensureHeights();
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QRect area = event->rect();
    const int offset = verticalOffset();
    int row = m_heights.rowAt(area.top() + offset);
    // -1 means either side of the content: above it painting starts at row 0, below it the loop
    // has nothing to do.
    if (row < 0)
        row = area.top() + offset < 0 ? 0 : m_heights.count();
    for (; row < m_heights.count(); ++row) {
        const int top = m_heights.top(row) - offset;
        if (top > area.bottom())
            break;
        const QModelIndex index = model()->index(row, 0);
        option.rect = QRect(0, top, viewport()->width(), m_heights.height(row));
        const bool enabled =
            (state & QStyle::State_Enabled) && (model()->flags(index) & Qt::ItemIsEnabled);
        // One option serves all rows, so the state starts from the saved one each time; otherwise
        // a disabled row's flags would carry over to the next.
        option.state = state;
        option.state.setFlag(QStyle::State_Enabled, enabled);
        option.state.setFlag(QStyle::State_HasFocus, focus && index == current);
        option.palette.setCurrentColorGroup(!enabled                       ? QPalette::Disabled
                                            : state & QStyle::State_Active ? QPalette::Normal
                                                                           : QPalette::Inactive);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void RowListView::updateGeometries()
{
    // Hidden, the rows get their heights once the list shows at its width.
    if (isVisible() || !m_stale) {
        ensureHeights();
        verticalScrollBar()->setPageStep(viewport()->height());
        // The offset at which the last row meets the bottom: 1000 of content in a viewport of 300
        // gives 0 to 700. Content that fits gives 0 to 0.
        verticalScrollBar()->setRange(0, std::max(m_heights.total() - viewport()->height(), 0));
    }
    horizontalScrollBar()->setRange(0, 0);
    // Called last because it places the row widgets by visualRect(), which needs the new heights
    // and scroll position.
    QAbstractItemView::updateGeometries();
}

void RowListView::reset()
{
    QAbstractItemView::reset();
    relayoutAll();
}

void RowListView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    // The heights take the new rows before the base class reacts, so a position asked for
    // meanwhile matches the model's numbering.
    if (!m_stale)
        m_heights.insert(first, last, [this](int row) { return rowHeight(row); });
    QAbstractItemView::rowsInserted(parent, first, last);
    placeRows(first);
}

void RowListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QList<int>& roles)
{
    // A row's height can follow its content (a guide arrives, the badge comes or goes).
    resizeRows(topLeft.row(), bottomRight.row());
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void RowListView::scrollContentsBy(int dx, int dy)
{
    // Moves the painted rows and the row widgets with them.
    viewport()->scroll(dx, dy);
    // Rows scrolled in were laid out with an estimate until now.
    if (const int changed = measureShown(); changed >= 0)
        placeRows(changed);
}

void RowListView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // A change of height alone keeps the row heights and only alters the page step and range.
    if (layoutWidth() != m_width)
        relayoutAll();
    updateGeometries();
}

void RowListView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    // Rows come into sight for the first time, or at another width.
    ensureHeights();
    measureShown();
    placeRows();
}

void RowListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayoutAll();
    QAbstractItemView::changeEvent(event);
}
