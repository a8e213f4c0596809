#pragma once

#include <QString>

// Text from outside cut to a size the place it goes to can hold.
namespace ShortText {

// The text itself when it has at most `limit` characters (UTF-16 units); otherwise its start,
// cut between two characters as the user sees them, followed by "…", within the limit.
QString cut(const QString& text, qsizetype limit);

// The text up to its first line feed.
QString firstLine(const QString& text);

} // namespace ShortText
