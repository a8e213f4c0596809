#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The fonts and colours the views ask for by role, mapped once from the desktop's own font
// size and the current light or dark palette.
namespace Theme {

enum class Text { body, headline, callout, caption, title2, largeTitle, monospaced };
// `accentFill`: the accent deepened until the highlighted text on it reads at 4.5:1, for the
// prominent button and the chosen segment.
enum class Color { primary, secondary, tertiary, quaternary, tint, accentFill, orange, green, red };

QFont font(Text style);
QFont font(Text style, const QFont& base);
QColor color(Color role, const QPalette& palette);
bool isDark(const QPalette& palette);
// The contrast ratio of two opaque colours, 1 to 21, as WCAG measures it.
double contrast(const QColor& a, const QColor& b);

} // namespace Theme
