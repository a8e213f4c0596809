#pragma once

#include "core/todos/Todo.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class FileMover;

// The to-do file as the helper sees it beside a running app: read as a whole, written only
// when it is still what was read, so an app's save in between is never overwritten.
struct LocalTodos {
    QString path;
    bool exists = false;
    QByteArray bytes;
    QList<Todo> todos;
    std::optional<QDateTime> modified;
    QString error; // Korean, when the file cannot be read whole

    static LocalTodos read(const QString& dataDir);
    // Empty when written; else the Korean reason.
    QString replace(const QList<Todo>& list, const FileMover& mover) const;
};

// A file's bytes; `exists` tells a missing file from an empty one.
QByteArray readWholeFile(const QString& path, bool* exists = nullptr);
