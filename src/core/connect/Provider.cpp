/*
 * Answers questions about providers from one constant table and builds the address of a web chat.
 * info() is the row lookup behind rawValue() and displayName(), and providerFromRaw() searches the
 * same rows the other way round. Web targets have their own pair of name conversions, which
 * webURL() does not need.
 */
#include "core/connect/Provider.h"

#include <array>

namespace {

// The prompt reaches every tool on its standard input: an argument would show the to-do to
// every local user in /proc/<pid>/cmdline.
constexpr std::array<ProviderInfo, 5> providers = {{
    {Provider::claude, u"claude", u"Claude Code", u"claude   # 열리면 /login 입력",
     u"https://docs.claude.com/en/docs/claude-code/setup", true},
    {Provider::codex, u"codex", u"Codex (ChatGPT)", u"codex login",
     u"https://github.com/openai/codex#installing-and-running-codex-cli", true},
    {Provider::gemini, u"gemini", u"Gemini CLI", u"gemini   # 열리면 Google 로그인 선택",
     u"https://github.com/google-gemini/gemini-cli#-installation", true},
    {Provider::web, u"web", u"웹 AI (ChatGPT · Claude)", {}, {}, false},
    {Provider::none, u"none", u"AI 없이", {}, {}, false},
}};

} // namespace

const ProviderInfo& info(Provider provider)
{
    // The enum value is the row index, so the table has to keep the enum's order: gemini is 2 and
    // reads the third row. A provider added to the enum without a row at its place would read a
    // wrong row or past the end.
    return providers[size_t(provider)];
}

QString rawValue(Provider provider)
{
    return info(provider).raw.toString();
}

std::optional<Provider> providerFromRaw(const QString& raw)
{
    for (const ProviderInfo& row : providers) {
        // Case counts: "codex" matches, "Codex" gives none.
        if (row.raw == raw)
            return row.provider;
    }
    return std::nullopt;
}

QString displayName(Provider provider)
{
    return info(provider).displayName.toString();
}

QList<Provider> allProviders()
{
    return {Provider::claude, Provider::codex, Provider::gemini, Provider::web, Provider::none};
}

QList<Provider> cliCases()
{
    // The order matters to OnboardingModel::autoConnect(), which tries claude first and stops at
    // the first pass.
    return {Provider::claude, Provider::codex, Provider::gemini};
}

bool isCli(Provider provider)
{
    return cliCases().contains(provider);
}

WebTarget webTargetFromRaw(QStringView raw)
{
    return raw == u"claude" ? WebTarget::claude : WebTarget::chatgpt;
}

QString rawValue(WebTarget target)
{
    return target == WebTarget::claude ? QStringLiteral("claude") : QStringLiteral("chatgpt");
}

std::optional<QUrl> webURL(WebTarget target, const QString& prompt)
{
    QUrl url(target == WebTarget::claude ? QStringLiteral("https://claude.ai/new")
                                         : QStringLiteral("https://chatgpt.com/"),
             QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Everything but the unreserved characters is encoded, so "+", "&", "=", "#" and line
    // breaks reach the page as themselves and not as delimiters or blanks.
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(prompt)),
                 QUrl::StrictMode);
    // Strict mode makes the address invalid, rather than repairing it, when the query is
    // malformed.
    if (!url.isValid())
        return std::nullopt;
    return url;
}
