#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

enum class GuideState { none, pending, ready, failed };

QString guideStateString(GuideState state);
std::optional<GuideState> guideStateFromString(const QString& text);
std::string_view guideStateUtf8(GuideState state);
std::optional<GuideState> guideStateFromUtf8(std::string_view text);

// One to-do. Dates are UTC; the file keeps whole seconds.
struct Todo {
    QUuid id;
    QString text;
    QDateTime createdAt;
    bool done = false;
    std::optional<QDateTime> doneAt;
    std::optional<QDateTime> remindAt;
    std::optional<QString> guide;
    GuideState guideState = GuideState::none;

    bool operator==(const Todo&) const = default;
};

// A date that cannot be written (invalid, or beyond year 9999) becomes an empty string here.
QJsonObject encodeTodo(const Todo& todo);
// Tolerant reading: fails only for a non-object or a missing / non-string "text".
std::optional<Todo> decodeTodo(const QJsonValue& value);
// The file document: a pretty-printed array, keys ascending, dates whole-second UTC with "Z".
// Empty (never a valid document) when a date cannot be written: invalid, or beyond year 9999.
QByteArray encodeTodoList(const QList<Todo>& todos);
