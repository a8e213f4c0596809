#pragma once

#include <QString>

// The application's identity and where it keeps its data.
namespace AppInfo {

// The display name used in titles, alerts, notices, the setup prompt and login scripts.
QString name();

// $XDG_DATA_HOME/Ruk (default ~/.local/share/Ruk); not created here.
QString dataDir();

// dataDir(), created with any missing parents; failures are left to the callers' file steps.
QString ensureDataDir();

} // namespace AppInfo
