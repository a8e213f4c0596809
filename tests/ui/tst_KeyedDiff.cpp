/*
 * Replays the steps of a list diff on strings whose letters act as keys, and checks both where the
 * steps lead and how many there are. A helper asks the diff for its steps, and another carries
 * them out one after the other, so each step's indexes are read against the list the earlier steps
 * left. Tabled cases pin the exact number of removals, moves and insertions, while random lists
 * check the result and an upper bound on the steps.
 */
#include "ui/todos/KeyedDiff.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

using Step = KeyedDiff::Step;

// The steps carried out on plain keys, checking each against the list as it stands.
QString carriedOut(QString keys, const QList<Step>& steps, const QString& after)
{
    // An index out of range returns a text no tested list equals, so the caller's QCOMPARE fails
    // and prints which kind of step was wrong.
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Kind::remove:
            if (step.first < 0 || step.last < step.first || step.last >= keys.size())
                return QStringLiteral("bad removal");
            // Both ends belong to the run: 2 to 4 takes three keys, turning "abcdefg" into "abfg".
            keys.remove(step.first, step.last - step.first + 1);
            break;
        case Step::Kind::move: {
            if (std::max(step.first, step.last) >= keys.size() ||
                std::min(step.first, step.last) < 0)
                return QStringLiteral("bad move");
            // The target index counts after the key is taken out: moving 1 to 4 in "abcdef" first
            // gives "acdef", then "acdebf".
            const QChar key = keys[step.first];
            keys.remove(step.first, 1);
            keys.insert(step.last, key);
            break;
        }
        case Step::Kind::insert:
            if (step.first < 0 || step.last < step.first || step.first > keys.size())
                return QStringLiteral("bad insertion");
            // The indexes are those of the new list and serve twice, as the place to insert and as
            // the keys to copy. This only works once everything ahead of the run is in its final
            // place.
            keys.insert(step.first, after.mid(step.first, step.last - step.first + 1));
            break;
        }
    }
    return keys;
}

QList<Step> stepsOf(const QString& before, const QString& after)
{
    // The diff sees sizes and a key for each index, never the strings themselves.
    return KeyedDiff::steps(
        int(before.size()), [&](int i) { return before[i]; }, int(after.size()),
        [&](int i) { return after[i]; });
}

} // namespace

// The list model's diff on letters for keys: the steps give the new list, and a small change
// takes the few steps a view can animate, never a rebuild.
class TestKeyedDiff : public QObject {
    Q_OBJECT
private slots:
    void theStepsGiveTheNewListInFewSteps_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("insertions");
        QTest::newRow("same") << "abcdef"
                              << "abcdef" << 0 << 0 << 0;
        QTest::newRow("both empty") << ""
                                    << "" << 0 << 0 << 0;
        QTest::newRow("from empty") << ""
                                    << "abc" << 0 << 0 << 1;
        QTest::newRow("to empty") << "abc"
                                  << "" << 1 << 0 << 0;
        QTest::newRow("one done, folded away") << "Habcdef"
                                               << "Habdef" << 1 << 0 << 0;
        QTest::newRow("a run removed is one step") << "abcdefg"
                                                   << "abfg" << 1 << 0 << 0;
        QTest::newRow("two runs removed") << "abcdefg"
                                          << "adg" << 2 << 0 << 0;
        QTest::newRow("added at the top") << "Habc"
                                          << "Hxabc" << 0 << 0 << 1;
        QTest::newRow("a run added is one step") << "ab"
                                                 << "axyzb" << 0 << 0 << 1;
        QTest::newRow("moved down") << "abcdef"
                                    << "acdebf" << 0 << 1 << 0;
        QTest::newRow("moved up") << "abcdef"
                                  << "aebcdf" << 0 << 1 << 0;
        // The middle "bcd" keeps its order, so only the two ends move.
        QTest::newRow("first and last swapped") << "abcde"
                                                << "ebcda" << 0 << 2 << 0;
        // No two keys keep their order, so one stays and the other four move.
        QTest::newRow("reversed") << "abcde"
                                  << "edcba" << 0 << 4 << 0;
        QTest::newRow("scheduled: leaves one group, joins the other") << "Aab"
                                                                         "Scd"
                                                                      << "Ab"
                                                                         "Sacd"
                                                                      << 0 << 1 << 0;
        // "a" and "e" go as separate runs, "x" and "y" come in at opposite ends. Of the remaining
        // "bcdfg", three keys can stay in order on the way to "gbcfd", which leaves two moves.
        QTest::newRow("all three at once") << "abcdefg"
                                           << "xgbcfdy" << 2 << 2 << 2;
        QTest::newRow("nothing shared") << "abc"
                                        << "xyz" << 1 << 0 << 1;
    }

    void theStepsGiveTheNewListInFewSteps()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, removals);
        QFETCH(int, moves);
        QFETCH(int, insertions);
        const QList<Step> steps = stepsOf(before, after);
        // Checked before the counts, as a right number of steps means nothing if they lead to
        // another list.
        QCOMPARE(carriedOut(before, steps, after), after);
        const auto count = [&](Step::Kind kind) {
            return int(std::count_if(steps.begin(), steps.end(),
                                     [kind](const Step& step) { return step.kind == kind; }));
        };
        QCOMPARE(count(Step::Kind::remove), removals);
        QCOMPARE(count(Step::Kind::move), moves);
        QCOMPARE(count(Step::Kind::insert), insertions);
    }

    void anyTwoListsOfUniqueKeys()
    {
        // Removals, moves and insertions mixed at random, each list's keys unique.
        QRandomGenerator random(20261230);
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        for (int round = 0; round < 2000; ++round) {
            QString pool = letters;
            std::shuffle(pool.begin(), pool.end(), random);
            const int size = random.bounded(12);
            const QString before = pool.first(size);
            QString after = before;
            const int edits = random.bounded(4);
            for (int e = 0; e < edits; ++e) {
                const int what = random.bounded(3);
                if (what == 0 && !after.isEmpty())
                    after.remove(random.bounded(int(after.size())), 1);
                else if (what == 1 && after.size() > 1)
                    std::swap(after[random.bounded(int(after.size()))],
                              after[random.bounded(int(after.size()))]);
                else if (what == 2)
                    after.insert(random.bounded(int(after.size()) + 1), pool[size + e]);
            }
            const QList<Step> steps = stepsOf(before, after);
            QCOMPARE(carriedOut(before, steps, after), after);
            // At worst each old key is removed and each new one inserted singly.
            QVERIFY2(steps.size() <= before.size() + after.size(),
                     qPrintable(before + u'→' + after));
        }
    }
};

// Needs no application object, as only strings and plain values are handled.
QTEST_APPLESS_MAIN(TestKeyedDiff)
#include "tst_KeyedDiff.moc"
