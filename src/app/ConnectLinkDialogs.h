#pragma once

#include "core/connect/ConnectLink.h"

#include <functional>

// The connect link's alerts as modal message boxes.
class ConnectLinkDialogs : public ConnectLinkUi {
public:
    // Called before each alert so that the onboarding window stands behind it.
    explicit ConnectLinkDialogs(std::function<void()> showOnboarding);

    void showOnboarding() override;
    bool confirm(const QString& message, const QString& informativeText) override;
    void notFound(const QString& message, const QString& informativeText) override;

private:
    std::function<void()> m_showOnboarding;
};
