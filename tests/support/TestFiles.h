#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Files, stand-in tools and waiting, as several tests need them.
namespace TestFiles {

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString& path);
// A stand-in for a tool: `text` (a script with its #! line) as an executable file of the
// user's, its folder created; false when that failed.
bool writeExecutable(const QString& path, const QByteArray& text);
// Polls the condition every 20 ms until it holds (true) or `ms` have passed (false).
bool waitUntil(const std::function<bool()>& condition, int ms = 5000);

} // namespace TestFiles
