/*
 * Checks how two diverged copies of a to-do list are merged, given the list both started from.
 * Each case is written in a compact shorthand that list() turns into to-dos, and shorthand() turns
 * the merged result back into text, so one string comparison covers ids, order, text and done
 * marks. The data function fills a table, and the merge test runs once per row, first deriving our
 * changes from the base and then merging them into their list. A separate test looks at the
 * derived changes alone.
 */
#include "core/todos/TodoMerge.h"

#include <QTest>

namespace {

// A list written as "a:text b:text": a letter names the id, so both sides can share them.
QUuid idOf(QChar letter)
{
    // The same letter gives the same id on each call, which is what lets base, ours and theirs
    // refer to one to-do: 'a' is 0x61, so its first field is 0x1061.
    return QUuid(0x1000 + letter.unicode(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

QList<Todo> list(const QString& shorthand)
{
    // Items are split at spaces, so a text can't contain one. "a:1!" becomes id a, text "1", done;
    // the mark is cut off so that it doesn't count as a change of text.
    QList<Todo> todos;
    for (const QString& item : shorthand.split(u' ', Qt::SkipEmptyParts)) {
        Todo todo;
        todo.id = idOf(item.at(0));
        todo.text = item.mid(2);
        todo.done = todo.text.endsWith(u'!');
        if (todo.done)
            todo.text.chop(1);
        // A fixed time keeps the to-dos of the three lists from differing in their creation time.
        todo.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        todos.append(todo);
    }
    return todos;
}

// The ids' letters, and "+text" for a to-do kept again under a new id.
QString shorthand(const QList<Todo>& todos)
{
    QStringList parts;
    for (const Todo& todo : todos) {
        QChar letter = u'+';
        for (char16_t c = u'a'; c <= u'z'; ++c)
            if (idOf(QChar(c)) == todo.id)
                letter = QChar(c);
        parts.append(QString(letter) + u':' + todo.text +
                     (todo.done ? QStringLiteral("!") : QString()));
    }
    return parts.join(u' ');
}

} // namespace

class TestTodoMerge : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before merge() because of the _data suffix. The column names and types
    // must match the QFETCH lines there.
    void merge_data()
    {
        QTest::addColumn<QString>("base");   // the file when this app last read or wrote it
        QTest::addColumn<QString>("ours");   // the list in memory
        QTest::addColumn<QString>("theirs"); // the file now
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("keptTwice");

        QTest::newRow("only they changed") << "a:1 b:2"
                                           << "a:1 b:2"
                                           << "c:3 a:1 b:2x" << true << "c:3 a:1 b:2x" << 0;
        QTest::newRow("both added") << "a:1"
                                    << "n:ours a:1"
                                    << "t:theirs a:1" << true << "n:ours t:theirs a:1" << 0;
        QTest::newRow("each changed another") << "a:1 b:2"
                                              << "a:1! b:2"
                                              << "a:1 b:2x" << true << "a:1! b:2x" << 0;
        // Our version keeps id a, theirs follows it under a new id, and the count of to-dos kept
        // twice is 1.
        QTest::newRow("both changed the text")
            << "a:1 b:2"
            << "a:mine b:2"
            << "a:yours b:2" << true << "a:mine +:yours b:2" << 1;
        QTest::newRow("both marked it done") << "a:1"
                                             << "a:1!"
                                             << "a:1!" << true << "a:1!" << 0;
        QTest::newRow("same text, only we marked it done, they changed another")
            << "a:1 b:2"
            << "a:1! b:2"
            << "a:1 b:3" << true << "a:1! b:3" << 0;
        QTest::newRow("they deleted, we left it") << "a:1 b:2"
                                                  << "a:1 b:2"
                                                  << "b:2" << true << "b:2" << 0;
        // Our edit outweighs their deletion, but a has no place left in their list, so it comes
        // after b.
        QTest::newRow("they deleted, we changed it") << "a:1 b:2"
                                                     << "a:1x b:2"
                                                     << "b:2" << true << "b:2 a:1x" << 0;
        QTest::newRow("we deleted, they left it") << "a:1 b:2"
                                                  << "b:2"
                                                  << "a:1 b:2" << true << "b:2" << 0;
        QTest::newRow("we deleted, they changed it") << "a:1 b:2"
                                                     << "b:2"
                                                     << "a:1x b:2" << true << "a:1x b:2" << 0;
        // Ours equals the base again, so it counts as unchanged and their text wins.
        QTest::newRow("we changed it back") << "a:1"
                                            << "a:1"
                                            << "a:2" << true << "a:2" << 0;
        // With complete false, a missing to-do is no proof of deletion, so the unchanged a is
        // kept, behind what was read.
        QTest::newRow("a file read in part deletes nothing") << "a:1 b:2"
                                                             << "a:1 b:2"
                                                             << "b:2" << false << "b:2 a:1" << 0;
        QTest::newRow("a repeated id of theirs stays") << "a:1"
                                                       << "a:1"
                                                       << "a:1 a:copy" << true << "a:1 a:copy" << 0;
    }
    void merge()
    {
        QFETCH(QString, base);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QFETCH(bool, complete);
        QFETCH(QString, expected);
        QFETCH(int, keptTwice);

        const QList<Todo> mine = list(ours);
        const TodoMerge::Result result = TodoMerge::merge(
            mine, TodoMerge::changesAgainst(mine, list(base)), list(theirs), complete);
        // A failed QCOMPARE leaves the function, so the count is compared only once the lists
        // match.
        QCOMPARE(shorthand(result.todos), expected);
        QCOMPARE(result.keptTwice, keptTwice);
    }

    void changesAgainstNamesEveryDifference()
    {
        const TodoMerge::Changes changes = TodoMerge::changesAgainst(
            list(QStringLiteral("n:new a:edited b:2")), list(QStringLiteral("a:1 b:2 g:gone")));
        // The entries are n, a and g; b is equal on both sides and gets none. An entry holds the
        // base's to-do, hence "1" rather than "edited", and is empty for n, which the base lacks.
        QCOMPARE(changes.size(), 3);
        QVERIFY(!changes.value(idOf(u'n')).has_value());
        QCOMPARE(changes.value(idOf(u'a'))->text, QStringLiteral("1"));
        QCOMPARE(changes.value(idOf(u'g'))->text, QStringLiteral("gone"));
    }
};

// The tests need no GUI application. The moc include after this is required because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestTodoMerge)
#include "tst_TodoMerge.moc"
