/*
 * Keeps where each row starts as running sums of the heights, worked out only as far down as
 * asked, so a change merely lowers m_valid.
 */
#include "ui/todos/RowHeights.h"

#include <algorithm>

int RowHeights::top(int row) const
{
    if (row >= m_valid) {
        m_tops.resize(m_heights.size());
        int y = m_valid > 0 ? m_tops[m_valid - 1] + m_heights[m_valid - 1] : 0;
        for (int i = m_valid; i <= row; ++i) {
            m_tops[i] = y;
            y += m_heights[i];
        }
        m_valid = row + 1;
    }
    return m_tops[row];
}

int RowHeights::total() const
{
    return m_heights.isEmpty() ? 0 : top(count() - 1) + m_heights.last();
}

int RowHeights::rowAt(int y) const
{
    // Heights 20, 30, 40 give starts 0, 20, 50: for y = 20 the search stops at 50, index 2, so row
    // 1 covers it.
    if (y < 0 || y >= total())
        return -1;
    // Every start is worked out now (total() did it): the first row that starts after y, less one.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count(), y);
    return int(after - m_tops.cbegin()) - 1;
}

void RowHeights::remove(int first, int last)
{
    m_heights.remove(first, last - first + 1);
    stale(first);
}

void RowHeights::move(int from, int to)
{
    m_heights.move(from, to);
    stale(std::min(from, to));
}

bool RowHeights::set(int row, int height)
{
    if (m_heights[row] == height)
        return false;
    m_heights[row] = height;
    // The row's own start depends only on the rows above it, so it stays valid.
    stale(row + 1);
    return true;
}
