#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <type_traits>

// The steps that turn one list of keys into another, in the form an item model announces
// them: runs of removals (bottom up), then single-row moves, then runs of insertions (top
// down). Applied in order to the first list, they give the second. Keys are unique within each
// list. Only the stretch between the keys that keep their place at both ends is compared by
// key, so one changed row costs little more than a walk of the list.
namespace KeyedDiff {

struct Step {
    enum class Kind { remove, move, insert };
    Kind kind;
    // remove, insert: the rows [first, last] of the list as it stands before this step (for an
    // insertion, the rows the new keys take); move: QList::move(first, last).
    int first;
    int last;
    bool operator==(const Step&) const = default;
};

// `beforeKey(i)` and `afterKey(i)` give the key of row i of either list.
template <typename BeforeKey, typename AfterKey>
QList<Step> steps(int beforeSize, BeforeKey beforeKey, int afterSize, AfterKey afterKey)
{
    using Key = std::decay_t<decltype(beforeKey(0))>;
    const int common = std::min(beforeSize, afterSize);
    int head = 0;
    while (head < common && beforeKey(head) == afterKey(head))
        ++head;
    int tail = 0;
    while (tail < common - head &&
           beforeKey(beforeSize - 1 - tail) == afterKey(afterSize - 1 - tail))
        ++tail;
    const int afterEnd = afterSize - tail; // the stretch is [head, afterEnd) in the new list

    // The old stretch's keys, changed step by step as the model's rows will be.
    QList<Key> rows;
    rows.reserve(beforeSize - tail - head);
    for (int i = head; i < beforeSize - tail; ++i)
        rows.append(beforeKey(i));
    QSet<Key> wanted;
    wanted.reserve(afterEnd - head);
    for (int i = head; i < afterEnd; ++i)
        wanted.insert(afterKey(i));

    QList<Step> out;
    for (int i = int(rows.size()) - 1; i >= 0;) {
        if (wanted.contains(rows[i])) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(rows[first - 1]))
            --first;
        out.append({Step::Kind::remove, head + first, head + i});
        rows.remove(first, i - first + 1);
        i = first - 1;
    }

    // Moves, so that the keys kept stand in their new order.
    const QSet<Key> kept(rows.cbegin(), rows.cend());
    QList<Key> order;
    QHash<Key, int> target;
    for (int i = head; i < afterEnd; ++i) {
        const Key key = afterKey(i);
        if (kept.contains(key)) {
            target.insert(key, int(order.size()));
            order.append(key);
        }
    }
    for (int n = 0; n < order.size(); ++n) {
        if (rows[n] == order[n])
            continue;
        if (rows[n + 1] == order[n]) {
            // The key here is the one that left: it goes down to its place in one move.
            const int to = target.value(rows[n]);
            out.append({Step::Kind::move, head + n, head + to});
            rows.move(n, to);
            continue;
        }
        int from = n + 1;
        while (rows[from] != order[n])
            ++from;
        out.append({Step::Kind::move, head + from, head + n});
        rows.move(from, n);
    }

    for (int i = head; i < afterEnd;) {
        if (kept.contains(afterKey(i))) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < afterEnd && !kept.contains(afterKey(last + 1)))
            ++last;
        out.append({Step::Kind::insert, i, last});
        i = last + 1;
    }
    return out;
}

template <typename Key> QList<Step> steps(const QList<Key>& before, const QList<Key>& after)
{
    return steps(
        int(before.size()), [&](int i) { return before[i]; }, int(after.size()),
        [&](int i) { return after[i]; });
}

} // namespace KeyedDiff
