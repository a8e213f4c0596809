#pragma once

#include "core/todos/Todo.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A to-do as the file would hold it, made on a fixed morning so that tests with a chosen "now"
// and tests on the real clock see the same order; a ready guide has a little Markdown to show.
inline Todo makeTodo(const QString& text, bool done = false, GuideState state = GuideState::none,
                     std::optional<QDateTime> remindAt = std::nullopt)
{
    Todo todo;
    todo.id = QUuid::createUuid();
    todo.text = text;
    todo.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    todo.done = done;
    if (done)
        todo.doneAt = todo.createdAt.addSecs(3600);
    todo.remindAt = remindAt;
    if (state == GuideState::ready)
        todo.guide =
            QStringLiteral("1. **전화번호**를 찾습니다.\n2. `010` 으로 시작하는지 확인합니다.");
    if (state == GuideState::failed)
        todo.guide = QStringLiteral("AI 도구가 응답하지 않았습니다.");
    todo.guideState = state;
    return todo;
}
