/*
 * Turns a provider into the address of its installation page, where it has a valid one, and into a
 * line on what using it requires.
 */
#include "ui/onboarding/InstallationPage.h"

namespace InstallationPage {

std::optional<QUrl> url(Provider provider)
{
    const QStringView page = info(provider).installationPage;
    if (page.isEmpty())
        return std::nullopt;
    // Strict parsing rejects a malformed address instead of repairing it; the row's installation
    // button then opens nothing.
    const QUrl url(page.toString(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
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
