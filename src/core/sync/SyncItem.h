#pragma once

#include "core/todos/Todo.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// What a to-do shares with its calendar resource: the properties the merge looks at.
// Everything else on the resource belongs to other apps and is never touched.
struct SyncItem {
    QString uid;
    QString text;
    QDateTime createdAt;
    bool done = false;
    std::optional<QDateTime> doneAt;
    std::optional<QDateTime> remindAt;
    // An RRULE value, empty when the to-do does not repeat.
    QString repeat;
    // A finished guide only: a pending one or a failure message stays on this computer.
    std::optional<QString> guide;

    bool operator==(const SyncItem&) const = default;
};

namespace SyncIds {

// A to-do's id for a UID: the UID itself when it is a UUID, else one derived from it, so the
// same foreign resource always becomes the same to-do and a second import doubles nothing.
QUuid idForUid(const QString& uid);
// The UID a to-do made here gets: its id as the file writes it.
QString uidForId(const QUuid& id);

} // namespace SyncIds

// The to-do's side of the shared properties, in whole seconds as the calendar keeps them.
SyncItem syncItemFromTodo(const Todo& todo, const QString& uid);
// `todo` with every shared property that differs between `before` and `after` taken from
// `after`: what this computer keeps of its own (a pending guide, a failure message) survives
// a change that did not touch it.
Todo applySyncItem(Todo todo, const SyncItem& before, const SyncItem& after);
// A to-do that exists only on the server.
Todo todoFromSyncItem(const SyncItem& item);
