#pragma once

#include <QList>

#include <algorithm>

// The heights of a list's rows and where each one starts, kept through insertions, removals
// and moves: a change costs its own rows and one pass of additions below it, never a new
// measure of every row. Starts are worked out when asked for, from the first changed row on.
class RowHeights {
public:
    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights[row]; }
    int top(int row) const;
    int total() const;
    // The row that covers `y` (0 is the first row's top), or -1 above or below every row.
    int rowAt(int y) const;

    // `heightOf(row)` gives a row's height.
    template <typename HeightOf> void reset(int count, HeightOf heightOf)
    {
        m_heights.resize(count);
        for (int row = 0; row < count; ++row)
            m_heights[row] = heightOf(row);
        m_valid = 0;
    }
    template <typename HeightOf> void insert(int first, int last, HeightOf heightOf)
    {
        m_heights.insert(first, last - first + 1, 0);
        for (int row = first; row <= last; ++row)
            m_heights[row] = heightOf(row);
        stale(first);
    }
    void remove(int first, int last);
    // As QList::move: the row at `from` ends up at `to`.
    void move(int from, int to);
    // True when the height changed.
    bool set(int row, int height);

private:
    void stale(int row) { m_valid = std::min(m_valid, row); }

    QList<int> m_heights;
    mutable QList<int> m_tops; // m_tops[i] is right for i < m_valid
    mutable int m_valid = 0;
};
