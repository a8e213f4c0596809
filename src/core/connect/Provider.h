#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// Where guides come from: one of three command-line tools, a web chat, or nothing.
enum class Provider { claude, codex, gemini, web, none };

// Everything that differs between the providers, one row each.
struct ProviderInfo {
    Provider provider;
    QStringView raw;              // the stored name, and the command-line tool's executable name
    QStringView displayName;      // wherever the provider is named to the user
    QStringView loginLine;        // starts the tool's login, with a comment; empty without a tool
    QStringView installationPage; // an https address; empty without a tool
    bool promptOnInput;           // the prompt goes to the tool's standard input
};

const ProviderInfo& info(Provider provider);

QString rawValue(Provider provider);
std::optional<Provider> providerFromRaw(const QString& raw);
QString displayName(Provider provider);
QList<Provider> allProviders();
QList<Provider> cliCases();
bool isCli(Provider provider);

// The web chat a to-do can be sent to instead of a local tool.
enum class WebTarget { chatgpt, claude };

// "claude" is the Claude chat; anything else, as stored, is ChatGPT.
WebTarget webTargetFromRaw(QStringView raw);
QString rawValue(WebTarget target);

// The chat address of the target carrying the prompt in "q".
std::optional<QUrl> webURL(WebTarget target, const QString& prompt);
