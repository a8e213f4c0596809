#pragma once

#include "core/todos/Todo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>

#include <optional>
#include <string_view>

// A date that cannot be written (invalid, or beyond year 9999) becomes an empty string here.
QJsonObject encodeTodo(const Todo& todo);
// Tolerant reading: fails only for a non-object or a missing / non-string "text".
std::optional<Todo> decodeTodo(const QJsonValue& value);
// The file document: a pretty-printed array, keys ascending, dates whole-second UTC with "Z".
// Empty (never a valid document) when a date cannot be written: invalid, or beyond year 9999.
QByteArray encodeTodoList(const QList<Todo>& todos);

// The to-do file document, fast: every change saves the whole list on the main thread.
// writeList gives exactly the bytes QJsonDocument::toJson(Indented) gives for the same array.
namespace TodoJson {

constexpr int idLength = 36;
// Spare bytes after the data that let readList parse a buffer in place.
constexpr qsizetype readPadding = 64;

// The canonical 8-4-4-4-12 form, either case.
std::optional<QUuid> parseId(std::string_view text);
// Upper case, exactly idLength characters at out.
void writeId(char* out, const QUuid& id);

// Nothing when a date cannot be written (invalid, or a year outside 0000-9999).
std::optional<QByteArray> writeList(const QList<Todo>& todos);
// The same into `document`, reusing its memory when it is large enough and not shared:
// fresh pages of a multi-megabyte buffer cost as much as the encoding itself.
bool writeList(const QList<Todo>& todos, QByteArray& document);

// Nothing when data is not a JSON array (an optional UTF-8 byte order mark is skipped);
// otherwise one entry per element, empty where the element is not a readable to-do.
// Data with readPadding bytes of spare capacity is parsed without a copy.
using Elements = QList<std::optional<Todo>>;
std::optional<Elements> readList(const QByteArray& data);

// The two readers behind readList: simdjson first, and Qt's parser for the valid JSON simdjson
// refuses (numbers beyond 64 bits, lone surrogate escapes such as the ones writeList emits).
std::optional<Elements> readListFast(const QByteArray& data);
std::optional<Elements> readListQt(const QByteArray& data);

} // namespace TodoJson
