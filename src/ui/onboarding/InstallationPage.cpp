#include "ui/onboarding/InstallationPage.h"

namespace InstallationPage {

namespace {

// The sites that host the tools' documentation; the paths below are the pages on them.
constexpr auto claudeDocsHost = "docs.claude.com";
constexpr auto projectHost = "github.com";

std::optional<QUrl> page(const char* host, const char* path, const char* fragment = nullptr)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(host));
    url.setPath(QString::fromLatin1(path));
    if (fragment)
        url.setFragment(QString::fromLatin1(fragment));
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> url(Provider provider)
{
    switch (provider) {
    case Provider::claude:
        return page(claudeDocsHost, "/en/docs/claude-code/setup");
    case Provider::codex:
        return page(projectHost, "/openai/codex", "installing-and-running-codex-cli");
    case Provider::gemini:
        return page(projectHost, "/google-gemini/gemini-cli", "-installation");
    case Provider::web:
    case Provider::none:
        break;
    }
    return std::nullopt;
}

QString planText(Provider provider)
{
    switch (provider) {
    case Provider::claude:
        return QStringLiteral("Claude Pro/Max 구독");
    case Provider::codex:
        return QStringLiteral("ChatGPT Plus/Pro 구독");
    case Provider::gemini:
        return QStringLiteral("Google 계정 (무료 한도)");
    case Provider::web:
        return QStringLiteral("버튼을 누르면 브라우저에서 질문");
    case Provider::none:
        return QStringLiteral("할 일 알림만 사용");
    }
    return {};
}

} // namespace InstallationPage
