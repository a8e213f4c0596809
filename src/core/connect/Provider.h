#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Where guides come from: one of three command-line tools, a web chat, or nothing.
enum class Provider { claude, codex, gemini, web, none };

QString rawValue(Provider provider);
std::optional<Provider> providerFromRaw(const QString& raw);
QString displayName(Provider provider);
QList<Provider> allProviders();
QList<Provider> cliCases();
bool isCli(Provider provider);

// The web chat address ("claude" → Claude, anything else → ChatGPT) carrying the prompt in "q".
std::optional<QUrl> webURL(const QString& target, const QString& prompt);
