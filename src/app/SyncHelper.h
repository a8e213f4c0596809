#pragma once

#include <QString>
#include <QStringList>

// The sync helper, `ramong-sync`, which the app's command line runs so that the app itself
// loads nothing of sync. It is looked for where this binary is, then in the install prefix's
// libexec folder, never through PATH: a search by name would run whatever a folder early in
// PATH offers under that name, with the password on its standard input.
namespace SyncHelper {

// The helper's path, or empty when it is in neither place.
QString find();
// Runs the helper in this process's place with `--data` the app's data folder and the given
// arguments: its output, standard input and exit status are the command's. Returns only when
// it could not be run, after saying so on standard error.
int exec(const QStringList& arguments);

} // namespace SyncHelper
