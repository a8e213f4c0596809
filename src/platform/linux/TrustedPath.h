#pragma once

#include <QString>

// Whether a file named from outside can only ever be changed by this user or root: the check
// that ssh and sudo make before they trust a file.
namespace TrustedPath {

// True when the path leads, through any links, to a regular file owned by this user or root
// that neither group nor others may write, and every folder and link met on the way is owned
// by this user or root and closed to group and others. A folder others may write counts only
// when it is sticky and owned by this user or root (like /tmp): nobody else can then rename
// or remove what is ours inside it. Nothing in /proc counts (/dev/fd leads there too).
bool isTrustedFile(const QString& path);

} // namespace TrustedPath
