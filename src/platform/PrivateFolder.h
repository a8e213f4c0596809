#pragma once

#include <QString>

#include <optional>

// Folders of the app's own that hold the user's to-dos, settings or scripts: where home
// folders can be entered, nobody else may list or read them.
namespace PrivateFolder {

// Creates the folder (and missing parents, as the user's defaults make them) with mode 0700,
// or closes an existing one to group and others. False unless the path, links followed, is
// a folder closed to others in the end. Qt only, so the core may call it.
bool prepare(const QString& path);

// The app's folder in the session's runtime folder, $XDG_RUNTIME_DIR/ramong, which only the
// user may enter; nothing when the session gives no runtime folder. Not created here.
std::optional<QString> runtimeFolder();

} // namespace PrivateFolder
