#pragma once

#include "core/connect/Provider.h"

#include <QString>
#include <QUrl>

#include <optional>

// Where each command-line tool tells how to install it, and what using it asks of the user.
namespace InstallationPage {

// The tool's installation page; none for the web and for no AI.
std::optional<QUrl> url(Provider provider);
// What the provider needs: a subscription, an account, or nothing.
QString planText(Provider provider);

} // namespace InstallationPage
