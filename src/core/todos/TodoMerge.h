#pragma once

#include "core/todos/Todo.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

// Joins the list in memory with a to-do file that something else (a file-sync tool, an
// editor) changed since this app last read or wrote it, so that neither side's work is lost.
namespace TodoMerge {

// For every id this app changed since the file last held its list: the to-do as the file had
// it then, or nothing for one this app added.
using Changes = QHash<QUuid, std::optional<Todo>>;

struct Result {
    QList<Todo> todos;
    // To-dos both sides changed to different texts: each kept once more under a new id.
    int keptTwice = 0;
};

// Additions of both sides are kept; for each id the side that changed it wins; when both
// changed it, ours wins and theirs stays beside it if its text differs; a to-do one side
// deleted and the other changed stays. With `theirsComplete` false (the file held elements
// that could not be read) nothing is taken as deleted by them. Our additions come first, then
// their list in its order.
Result merge(const QList<Todo>& ours, const Changes& changes, const QList<Todo>& theirs,
             bool theirsComplete);

// What `ours` changed against `theirs`, in the form merge() takes.
Changes changesAgainst(const QList<Todo>& ours, const QList<Todo>& theirs);

} // namespace TodoMerge
