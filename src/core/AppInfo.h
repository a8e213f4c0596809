#pragma once

#include <QString>

// The application's identity and where it keeps its data.
namespace AppInfo {

// The display name used in titles, alerts, notices, the setup prompt and login scripts.
QString name();

// The data folder "Ruk" inside `base`; not created here.
QString dataDirIn(const QString& base);

// dataDirIn($XDG_DATA_HOME) (default ~/.local/share/Ruk): the one folder of the to-do file and
// the AI runner's files; not created here.
QString dataDir();

// The home folder without a trailing slash, to append "/…" to.
QString homeWithoutSlash();

// dataDir(), created private (0700) with any missing parents, or made private; failures are
// left to the callers' file steps.
QString ensureDataDir();

} // namespace AppInfo
