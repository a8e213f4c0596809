#include "core/todos/TodoMerge.h"

#include <QSet>

namespace TodoMerge {

namespace {

// Where each id stands first.
QHash<QUuid, qsizetype> firstIndexById(const QList<Todo>& todos)
{
    QHash<QUuid, qsizetype> index;
    index.reserve(todos.size());
    for (qsizetype i = todos.size() - 1; i >= 0; --i)
        index.insert(todos[i].id, i);
    return index;
}

} // namespace

Result merge(const QList<Todo>& ours, const Changes& changes, const QList<Todo>& theirs,
             bool theirsComplete)
{
    const QHash<QUuid, qsizetype> ourIndex = firstIndexById(ours);
    const QHash<QUuid, qsizetype> theirIndex = firstIndexById(theirs);
    Result result;
    result.todos.reserve(qMax(ours.size(), theirs.size()));
    QSet<QUuid> placed;

    for (const Todo& todo : ours) {
        const auto change = changes.constFind(todo.id);
        if (change != changes.cend() && !change->has_value() && !theirIndex.contains(todo.id) &&
            !placed.contains(todo.id)) {
            result.todos.append(todo);
            placed.insert(todo.id);
        }
    }

    for (const Todo& their : theirs) {
        // A repeated id (an entry copied in an editor) is theirs to keep as it is.
        if (placed.contains(their.id)) {
            result.todos.append(their);
            continue;
        }
        placed.insert(their.id);
        const auto change = changes.constFind(their.id);
        if (change == changes.cend()) {
            result.todos.append(their);
            continue;
        }
        const qsizetype mine = ourIndex.value(their.id, -1);
        const bool theyChanged = !change->has_value() || **change != their;
        const bool weChanged = mine < 0 || !change->has_value() || ours[mine] != **change;
        if (!theyChanged || !weChanged) {
            if (!weChanged)
                result.todos.append(their);
            else if (mine >= 0)
                result.todos.append(ours[mine]);
            continue;
        }
        // Both changed it. A deletion loses against an edit: nothing written is lost.
        if (mine < 0) {
            result.todos.append(their);
            continue;
        }
        result.todos.append(ours[mine]);
        if (ours[mine].text != their.text) {
            Todo copy = their;
            copy.id = QUuid::createUuid();
            result.todos.append(copy);
            ++result.keptTwice;
        }
    }

    // What they no longer have: deleted by them unless we changed it, or the file could not
    // be read whole.
    for (const Todo& todo : ours) {
        if (placed.contains(todo.id))
            continue;
        if (changes.contains(todo.id) || !theirsComplete) {
            result.todos.append(todo);
            placed.insert(todo.id);
        }
    }
    return result;
}

Changes changesAgainst(const QList<Todo>& ours, const QList<Todo>& theirs)
{
    const QHash<QUuid, qsizetype> theirIndex = firstIndexById(theirs);
    Changes changes;
    QSet<QUuid> ourIds;
    for (const Todo& todo : ours) {
        ourIds.insert(todo.id);
        const qsizetype i = theirIndex.value(todo.id, -1);
        if (i < 0)
            changes[todo.id]
                .reset(); // not insert(nullopt): GCC 12 then warns of a copy it never makes
        else if (theirs[i] != todo)
            changes.insert(todo.id, theirs[i]);
    }
    for (const Todo& todo : theirs) {
        if (!ourIds.contains(todo.id))
            changes.insert(todo.id, todo);
    }
    return changes;
}

} // namespace TodoMerge
