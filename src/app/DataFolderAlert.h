#pragma once

#include <QString>

// The alert of a start whose data folder cannot take the lock (full, read-only, not the
// user's): a person starting the app from the menu sees no standard error.
namespace DataFolderAlert {

// Shows it modally until the user closes it; `folder` is the data folder, `readOnly` whether
// the app goes on with the to-do file read only (else it does not start). Needs the
// QApplication.
void exec(const QString& folder, bool readOnly);

} // namespace DataFolderAlert
