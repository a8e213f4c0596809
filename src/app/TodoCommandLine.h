#pragma once

#include <QStringList>

// `ramong --add PHRASE` and `ramong --list` from a terminal or a script: handed to the running
// copy when there is one (it answers over the single-instance socket), otherwise done on the
// to-do file directly, under the running copy's lock and the file's own.
namespace TodoCommandLine {

// Prints the answer; returns the exit status.
int run(int argc, char** argv, const QStringList& arguments);

} // namespace TodoCommandLine
