#pragma once

#include "core/connect/Provider.h"

#include <QString>

#include <chrono>
#include <optional>

class ProcessLauncher;

// A start-up file that hangs must not hold a pool thread, and the row waiting on it, forever.
inline constexpr std::chrono::seconds loginShellLimit{15};

// Absolute path of the provider's executable, or nothing: the usual folders first, then the
// login shell, which may block for at most `shellLimit`; a shell that takes longer finds nothing.
std::optional<QString> detectPath(ProcessLauncher& launcher, Provider provider,
                                  std::chrono::milliseconds shellLimit = loginShellLimit);
// Whether a path from outside is acceptable as this provider's tool.
bool accepts(Provider provider, const QString& path);
