#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Store;

// `ramong --add PHRASE` and `ramong --list`, done on a store: the running app's, when a later
// start hands them over, or one of the command line's own over the file.
namespace TodoCommands {

struct Answer {
    int status = 0; // the exit status of the command
    QStringList lines;
};

// Whether the arguments are one of these commands (which want an answer back).
bool asks(const QStringList& arguments);
// The phrase of --add, or nothing when the arguments have none.
std::optional<QString> phraseToAdd(const QStringList& arguments);
Answer answer(Store& store, const QStringList& arguments);

// The phrase as the composer takes it: a leading time phrase becomes the reminder.
Answer add(Store& store, const QString& phrase);
// One line a to-do, open ones first: state, reminder label and text, tab-separated.
Answer list(const Store& store);

// An answer as a list of strings for the single-instance socket, and back.
QStringList encode(const Answer& answer);
std::optional<Answer> decode(const QStringList& strings);

} // namespace TodoCommands
