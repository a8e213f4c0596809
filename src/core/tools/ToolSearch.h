#pragma once

#include "core/connect/Provider.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class ProcessLauncher;

// A start-up file that hangs must not hold a pool thread, and the row waiting on it, forever.
inline constexpr std::chrono::seconds loginShellLimit{15};

// Absolute path of the provider's executable, or nothing: the usual folders first, then the
// login shell, which may block for at most `shellLimit`; a shell that takes longer finds nothing.
std::optional<QString> detectPath(ProcessLauncher& launcher, Provider provider,
                                  std::chrono::milliseconds shellLimit = loginShellLimit);
// Whether a path from outside is acceptable as this provider's tool. Paths into /proc and
// /dev/fd are not: they name another file for every process that reads them.
bool accepts(Provider provider, const QString& path);

// Whether nobody but the user and root can change the file a path leads to.
using TrustCheck = std::function<bool(const QString& path)>;
// The check of a tool path that reached us from outside (a link, the settings file): whoever
// may change the file decides what runs as the user for every to-do.
bool acceptsTrusted(Provider provider, const QString& path, const TrustCheck& trusted);
