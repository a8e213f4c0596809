#pragma once

#include <QString>

// The alert of a start whose data folder cannot take the lock (full, read-only, not the
// user's): a person starting the app from the menu sees no standard error.
namespace ReadOnlyAlert {

// Shows it modally until the user closes it; `folder` is the data folder. Needs the
// QApplication.
void exec(const QString& folder);

} // namespace ReadOnlyAlert
