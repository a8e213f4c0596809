/*
 * Runs Merge::merge over a table of three-way cases: the item both sides last agreed on, this
 * computer's and the server's. Each row also names the side that changed later and gives the
 * expected item, the text of a second copy if the merge makes one, and whether a deletion was
 * undone. The test turns the row's letter into two change times, merges, and merges once more
 * where a copy came out, since the copy's uid has to follow from the input alone.
 */
#include "core/sync/Merge.h"

#include <QTest>

namespace {

// The hour has to be 0 to 23; QTime is invalid otherwise, and two invalid times could compare
// equal by accident.
QDateTime at(int hour)
{
    return QDateTime(QDate(2025, 3, 1), QTime(hour, 0), Qt::UTC);
}

// Items share one uid and creation time, so two of them differ only by what the row passes. The
// done time is fixed at 05:00, which lets separately built done items compare equal.
SyncItem item(const QString& text, std::optional<int> remind = {}, bool done = false)
{
    SyncItem i;
    i.uid = QStringLiteral("U");
    i.text = text;
    i.createdAt = at(0);
    if (remind)
        i.remindAt = at(*remind);
    i.done = done;
    if (done)
        i.doneAt = at(5);
    return i;
}

using Opt = std::optional<SyncItem>;
// Stands for an item that is absent on a side. Whether that means deleted or never there depends
// on the base: with a base it was deleted, without one it is new on the other side.
const Opt none;

} // namespace

class TestMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data()
    {
        QTest::addColumn<Opt>("base");
        QTest::addColumn<Opt>("local");
        QTest::addColumn<Opt>("remote");
        // which side changed later: 'l', 'r' or '?' (times unknown)
        QTest::addColumn<char>("later");
        QTest::addColumn<Opt>("expected");
        QTest::addColumn<QString>("copyText");
        QTest::addColumn<bool>("restored");

        const SyncItem a = item(QStringLiteral("a"));
        QTest::newRow("unchanged")
            << Opt(a) << Opt(a) << Opt(a) << '?' << Opt(a) << QString() << false;
        // The later side is the one that did not change the text: a change on one side only wins
        // whatever the times say.
        QTest::newRow("text changed here")
            << Opt(a) << Opt(item(QStringLiteral("b"))) << Opt(a) << 'r'
            << Opt(item(QStringLiteral("b"))) << QString() << false;
        QTest::newRow("text changed there")
            << Opt(a) << Opt(a) << Opt(item(QStringLiteral("b"))) << 'l'
            << Opt(item(QStringLiteral("b"))) << QString() << false;
        QTest::newRow("text on both, the same")
            << Opt(a) << Opt(item(QStringLiteral("b"))) << Opt(item(QStringLiteral("b"))) << '?'
            << Opt(item(QStringLiteral("b"))) << QString() << false;
        // Times do not decide between two texts. The server's "c" is the later one, yet "b" stays
        // in the item and "c" goes to the copy, so neither is lost.
        QTest::newRow("text on both, different: both kept")
            << Opt(a) << Opt(item(QStringLiteral("b"))) << Opt(item(QStringLiteral("c"))) << 'r'
            << Opt(item(QStringLiteral("b"))) << QStringLiteral("c") << false;
        // Fields merge one by one: "b" comes from here and the 09:00 reminder from there, although
        // this side is the later for both.
        QTest::newRow("text here, reminder there: both taken")
            << Opt(a) << Opt(item(QStringLiteral("b"))) << Opt(item(QStringLiteral("a"), 9)) << 'l'
            << Opt(item(QStringLiteral("b"), 9)) << QString() << false;
        QTest::newRow("reminder on both: the later, from there")
            << Opt(item(QStringLiteral("a"), 8)) << Opt(item(QStringLiteral("a"), 9))
            << Opt(item(QStringLiteral("a"), 10)) << 'r' << Opt(item(QStringLiteral("a"), 10))
            << QString() << false;
        QTest::newRow("reminder on both: the later, from here")
            << Opt(item(QStringLiteral("a"), 8)) << Opt(item(QStringLiteral("a"), 9))
            << Opt(item(QStringLiteral("a"), 10)) << 'l' << Opt(item(QStringLiteral("a"), 9))
            << QString() << false;
        QTest::newRow("reminder on both, times unknown: this computer's")
            << Opt(item(QStringLiteral("a"), 8)) << Opt(item(QStringLiteral("a"), 9))
            << Opt(item(QStringLiteral("a"), 10)) << '?' << Opt(item(QStringLiteral("a"), 9))
            << QString() << false;
        // Done and reminder go together. Taken field by field, this row would give a done item
        // with a 09:00 reminder; the later side settles both instead.
        QTest::newRow("done there later than a new reminder here: done, no reminder")
            << Opt(a) << Opt(item(QStringLiteral("a"), 9))
            << Opt(item(QStringLiteral("a"), {}, true)) << 'r'
            << Opt(item(QStringLiteral("a"), {}, true)) << QString() << false;
        QTest::newRow("deleted here, unchanged there: gone")
            << Opt(a) << none << Opt(a) << '?' << none << QString() << false;
        QTest::newRow("deleted there, unchanged here: gone")
            << Opt(a) << Opt(a) << none << '?' << none << QString() << false;
        // An edit wins over a deletion even when the deletion came later, and the restored flag
        // reports it.
        QTest::newRow("deleted here, edited there: comes back")
            << Opt(a) << none << Opt(item(QStringLiteral("b"))) << 'l'
            << Opt(item(QStringLiteral("b"))) << QString() << true;
        // A new reminder counts as an edit just as a new text does.
        QTest::newRow("deleted there, edited here: comes back")
            << Opt(a) << Opt(item(QStringLiteral("a"), 9)) << none << 'r'
            << Opt(item(QStringLiteral("a"), 9)) << QString() << true;
        QTest::newRow("deleted on both")
            << Opt(a) << none << none << '?' << none << QString() << false;
        // Without a base, absence on the other side is no deletion, so the item stays and is not
        // reported as restored.
        QTest::newRow("new here") << none << Opt(a) << none << '?' << Opt(a) << QString() << false;
        QTest::newRow("new there") << none << none << Opt(a) << '?' << Opt(a) << QString() << false;
        QTest::newRow("on both without a base, equal")
            << none << Opt(a) << Opt(a) << '?' << Opt(a) << QString() << false;
        // With no base to tell who changed the text, differing texts are a conflict: this side's
        // stays and the other becomes the copy.
        QTest::newRow("on both without a base, texts differ: both kept")
            << none << Opt(a) << Opt(item(QStringLiteral("z"))) << '?' << Opt(a)
            << QStringLiteral("z") << false;
    }
    void merge()
    {
        QFETCH(Opt, base);
        QFETCH(Opt, local);
        QFETCH(Opt, remote);
        QFETCH(char, later);
        QFETCH(Opt, expected);
        QFETCH(QString, copyText);
        QFETCH(bool, restored);
        // For 'l' the local side gets 13:00 and the remote 12:00, for 'r' the other way round; '?'
        // leaves both without a time.
        const std::optional<QDateTime> early = at(12), late = at(13);
        const Merge::Side l{local, later == '?' ? std::nullopt : (later == 'l' ? late : early)};
        const Merge::Side r{remote, later == '?' ? std::nullopt : (later == 'r' ? late : early)};
        const Merge::Result result = Merge::merge(base, l, r);
        QCOMPARE(result.item, expected);
        QCOMPARE(result.restored, restored);
        // An empty copyText in a row means that no copy may be made.
        QCOMPARE(result.copy.has_value(), !copyText.isEmpty());
        if (result.copy) {
            QCOMPARE(result.copy->text, copyText);
            // The copy needs a uid of its own, or it would stand for the same item. Reading
            // result.item is fine here because the rows that expect a copy also expect an item,
            // and the comparison above has passed.
            QVERIFY(result.copy->uid != result.item->uid);
            // The same conflict merged again (after a crash) makes the same copy.
            QCOMPARE(Merge::merge(base, l, r).copy->uid, result.copy->uid);
        }
    }
};

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_Merge.moc"
