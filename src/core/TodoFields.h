#pragma once

#include "Todo.h"

#include <optional>

// The tolerant reading of one to-do object, written once for every JSON reader. A reader
// supplies `fields` with text(), id(), createdAt(), done(), doneAt(), remindAt(), guide() and
// guideState(), each giving nothing for a missing key or a value of the wrong type.
template <typename Fields> std::optional<Todo> decodeTodoFields(const Fields& fields)
{
    std::optional<QString> text = fields.text();
    if (!text)
        return std::nullopt;
    Todo todo;
    todo.text = std::move(*text);
    // A missing id gets a fresh one, so such a to-do changes id until it is written back.
    const std::optional<QUuid> id = fields.id();
    todo.id = id ? *id : QUuid::createUuid();
    const std::optional<QDateTime> createdAt = fields.createdAt();
    todo.createdAt = createdAt ? *createdAt : QDateTime::currentDateTimeUtc();
    todo.done = fields.done().value_or(false);
    todo.doneAt = fields.doneAt();
    if (!todo.done)
        todo.remindAt = fields.remindAt();
    todo.guide = fields.guide();
    const std::optional<GuideState> state = fields.guideState();
    todo.guideState = state ? *state : (todo.guide ? GuideState::ready : GuideState::none);
    return todo;
}
