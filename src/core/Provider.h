#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class ProcessLauncher;

// Where guides come from: one of three command-line tools, a web chat, or nothing.
enum class Provider { claude, codex, gemini, web, none };

QString rawValue(Provider provider);
std::optional<Provider> providerFromRaw(const QString& raw);
QString displayName(Provider provider);
QList<Provider> allProviders();
QList<Provider> cliCases();
bool isCli(Provider provider);

// The home folder without a trailing slash, to append "/…" to.
QString homeWithoutSlash();

// A start-up file that hangs must not hold a pool thread, and the row waiting on it, forever.
inline constexpr std::chrono::seconds loginShellLimit{15};

// Absolute path of the provider's executable, or nothing. May block on the login shell, for
// at most `shellLimit`; a shell that takes longer finds nothing.
std::optional<QString> detectPath(ProcessLauncher& launcher, Provider provider,
                                  std::chrono::milliseconds shellLimit = loginShellLimit);
// Whether a path from outside is acceptable as this provider's tool.
bool accepts(Provider provider, const QString& path);
// The web chat address ("claude" → Claude, anything else → ChatGPT) carrying the prompt in "q".
std::optional<QUrl> webURL(const QString& target, const QString& prompt);
