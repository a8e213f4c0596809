#pragma once

#include <QString>

// The ready-made prompt that lets an AI agent connect its own tool through the connect link.
namespace SetupPrompt {

// The prompt with the app's name inserted four times.
QString build(const QString& appName);

// build(AppInfo::name()), made once on first use.
const QString& text();

} // namespace SetupPrompt
