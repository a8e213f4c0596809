/*
 * Reads the to-do file into a snapshot and later replaces the file only if it still matches that
 * snapshot. read() keeps the raw bytes next to the parsed list, and replace() compares those bytes
 * under the lock before it hands the new document to the mover.
 */
#include "sync/LocalTodos.h"

#include "core/todos/TodoFileLock.h"
#include "core/todos/TodoJson.h"
#include "platform/FileMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QByteArray readWholeFile(const QString& path, bool* exists)
{
    QFile file(path);
    if (exists)
        *exists = file.exists();
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

LocalTodos LocalTodos::read(const QString& dataDir)
{
    LocalTodos local;
    local.path = QDir(dataDir).filePath(QStringLiteral("todos.json"));
    local.bytes = readWholeFile(local.path, &local.exists);
    if (!local.exists)
        return local;
    local.modified = QFileInfo(local.path).lastModified().toUTC();
    const auto elements = TodoJson::readList(local.bytes);
    for (const auto& element : elements.value_or(TodoJson::Elements{})) {
        // A damaged element is the app's to salvage; working on the rest could lose it.
        if (!element)
            break;
        local.todos.append(*element);
    }
    // The loop stops at the first damaged element, so a shorter list reveals it: with the second
    // of three damaged, 1 differs from 3 and the partial list is dropped.
    if (!elements || local.todos.size() != elements->size()) {
        local.todos.clear();
        local.error = QStringLiteral("할 일 파일을 읽지 못해 동기화를 멈췄어요");
    }
    return local;
}

QString LocalTodos::replace(const QList<Todo>& list, const FileMover& mover) const
{
    // The app's save and the command line take it too: nobody writes between this look and
    // the rename.
    TodoFileLock lock(QFileInfo(path).absolutePath());
    if (!lock.lock())
        return QStringLiteral("다른 프로그램이 할 일 파일을 쓰는 중이라 다음에 다시 할게요");
    bool stillExists = false;
    // Existence is compared as well, since a missing file and an empty one both read as no bytes.
    if (readWholeFile(path, &stillExists) != bytes || stillExists != exists)
        return QStringLiteral("할 일 파일이 그사이 바뀌어서 다음에 다시 할게요");
    const QByteArray document = encodeTodoList(list);
    // An empty encoding counts as a failure and never reaches the file.
    if (document.isEmpty() || !mover.replace(path, document))
        return QStringLiteral("할 일 파일에 쓰지 못했어요");
    return {};
}
