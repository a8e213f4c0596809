#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The fonts and colours the views ask for by role, mapped once from the desktop's own font
// size and the current light or dark palette.
namespace Theme {

enum class Text { body, headline, callout, caption, title2, largeTitle, monospaced };
enum class Color { primary, secondary, tertiary, quaternary, tint, orange, green, red };

QFont font(Text style);
QFont font(Text style, const QFont& base);
QColor color(Color role, const QPalette& palette);
bool isDark(const QPalette& palette);

} // namespace Theme
