#include "ui/todos/RowHeights.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Every start, the total and the row under each edge, against a plain sum of the heights.
QString mismatch(const RowHeights& rows, const QList<int>& heights)
{
    if (rows.count() != heights.size())
        return QStringLiteral("count %1, want %2").arg(rows.count()).arg(heights.size());
    int y = 0;
    for (int i = 0; i < heights.size(); ++i) {
        if (rows.height(i) != heights[i] || rows.top(i) != y)
            return QStringLiteral("row %1 at %2 (%3), want %4 (%5)")
                .arg(i)
                .arg(rows.top(i))
                .arg(rows.height(i))
                .arg(y)
                .arg(heights[i]);
        if (heights[i] > 0 && (rows.rowAt(y) != i || rows.rowAt(y + heights[i] - 1) != i))
            return QStringLiteral("rowAt misses row %1").arg(i);
        y += heights[i];
    }
    if (rows.total() != y || rows.rowAt(y) != -1 || rows.rowAt(-1) != -1)
        return QStringLiteral("total %1, want %2").arg(rows.total()).arg(y);
    return {};
}

} // namespace

class TestRowHeights : public QObject {
    Q_OBJECT
private slots:
    void emptyHasNoRows();
    void followsEveryChange();
};

void TestRowHeights::emptyHasNoRows()
{
    RowHeights rows;
    QCOMPARE(rows.total(), 0);
    QCOMPARE(rows.rowAt(0), -1);
    rows.reset(3, [](int row) { return row == 1 ? 0 : 10; });
    // A row of no height is never the one under a point.
    QCOMPARE(rows.rowAt(9), 0);
    QCOMPARE(rows.rowAt(10), 2);
    QCOMPARE(rows.top(2), 10);
}

void TestRowHeights::followsEveryChange()
{
    // Random insertions, removals, moves and new heights, with starts asked for in between so
    // that the starts worked out before a change are the ones it must correct.
    QRandomGenerator random(20);
    RowHeights rows;
    QList<int> heights;
    const auto heightOf = [&random](int) { return int(random.bounded(0, 60)); };
    rows.reset(50, heightOf);
    for (int i = 0; i < 50; ++i)
        heights.append(rows.height(i));
    for (int step = 0; step < 2000; ++step) {
        const int count = int(heights.size());
        const int first = count ? int(random.bounded(count)) : 0;
        switch (random.bounded(4)) {
        case 0: {
            const int last = first + int(random.bounded(3));
            rows.insert(first, last, heightOf);
            for (int row = first; row <= last; ++row)
                heights.insert(row, rows.height(row));
            break;
        }
        case 1:
            if (count > 0) {
                const int last = std::min(first + int(random.bounded(3)), count - 1);
                rows.remove(first, last);
                heights.remove(first, last - first + 1);
            }
            break;
        case 2:
            if (count > 0) {
                const int to = int(random.bounded(count));
                rows.move(first, to);
                heights.move(first, to);
            }
            break;
        case 3:
            if (count > 0) {
                const int height = heightOf(0);
                QCOMPARE(rows.set(first, height), height != heights[first]);
                heights[first] = height;
            }
            break;
        }
        if (!heights.isEmpty())
            rows.top(int(random.bounded(int(heights.size()))));
        // Checked only every few steps, so that some changes pile up on stale starts.
        if (step % 7 == 0) {
            const QString wrong = mismatch(rows, heights);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("step %1: ").arg(step) + wrong));
        }
    }
}

QTEST_GUILESS_MAIN(TestRowHeights)
#include "tst_RowHeights.moc"
