#include "core/connect/Provider.h"

QString rawValue(Provider provider)
{
    switch (provider) {
    case Provider::claude:
        return QStringLiteral("claude");
    case Provider::codex:
        return QStringLiteral("codex");
    case Provider::gemini:
        return QStringLiteral("gemini");
    case Provider::web:
        return QStringLiteral("web");
    case Provider::none:
        break;
    }
    return QStringLiteral("none");
}

std::optional<Provider> providerFromRaw(const QString& raw)
{
    for (Provider provider : allProviders()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return std::nullopt;
}

QString displayName(Provider provider)
{
    switch (provider) {
    case Provider::claude:
        return QStringLiteral("Claude Code");
    case Provider::codex:
        return QStringLiteral("Codex (ChatGPT)");
    case Provider::gemini:
        return QStringLiteral("Gemini CLI");
    case Provider::web:
        return QStringLiteral("웹 AI (ChatGPT · Claude)");
    case Provider::none:
        break;
    }
    return QStringLiteral("AI 없이");
}

QList<Provider> allProviders()
{
    return {Provider::claude, Provider::codex, Provider::gemini, Provider::web, Provider::none};
}

QList<Provider> cliCases()
{
    return {Provider::claude, Provider::codex, Provider::gemini};
}

bool isCli(Provider provider)
{
    return cliCases().contains(provider);
}

std::optional<QUrl> webURL(const QString& target, const QString& prompt)
{
    QUrl url(target == QStringLiteral("claude") ? QStringLiteral("https://claude.ai/new")
                                                : QStringLiteral("https://chatgpt.com/"),
             QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Everything but the unreserved characters is encoded, so "+", "&", "=", "#" and line
    // breaks reach the page as themselves and not as delimiters or blanks.
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(prompt)),
                 QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
