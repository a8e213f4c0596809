#pragma once

#include <QDate>
#include <QString>

// The question a to-do is asked with, of a local tool or of a web chat.
namespace GuidePrompt {

// The prompt for a to-do text, dated `today`.
QString forTodo(const QString& text, QDate today);

} // namespace GuidePrompt
