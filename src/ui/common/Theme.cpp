/*
 * Derives fonts as offsets from a base point size, and colours from the palette passed in:
 * translucent text colours, accents adjusted for contrast, or fixed pairs for dark and light. The
 * two accent roles step the highlight colour lighter or darker until contrast reaches a shared
 * threshold. No result is kept between calls, so a caller has to ask again after its font or
 * palette changes.
 */
#include "ui/common/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace Theme {

namespace {

// A font sized in pixels reports a point size of -1; 10 points then take its place.
qreal baseSize(const QFont& base)
{
    return base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
}

QFont sized(QFont font, qreal size)
{
    // Small styles stop at 8 points: a caption on a 9-point base would be 7 and becomes 8.
    font.setPointSizeF(std::max<qreal>(8.0, size));
    return font;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QFont font(Text style)
{
    return font(style, QGuiApplication::font());
}

QFont font(Text style, const QFont& base)
{
    const qreal b = baseSize(base);
    switch (style) {
    case Text::body:
        return sized(base, b);
    case Text::headline: {
        QFont bold = sized(base, b);
        bold.setBold(true);
        return bold;
    }
    case Text::callout:
        return sized(base, b - 1);
    case Text::caption:
        return sized(base, b - 2);
    case Text::title2: {
        QFont title = sized(base, b + 4);
        title.setBold(true);
        return title;
    }
    case Text::largeTitle:
        return sized(base, b * 2);
    case Text::monospaced:
        // Only the size follows the base; the family is that of the desktop's fixed-width font.
        return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), b - 1);
    }
    return base;
}

namespace {

double luminance(const QColor& color)
{
    // Undoes the sRGB curve, since the weights below hold for linear light. Black gives 0 and
    // white 1.
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// The style shades a button's fill by a few per cent; the margin keeps its text above 4.5:1.
constexpr double fillContrast = 4.9;

// The desktop's accent as links and symbols use it: moved away from the window's colour until
// text in it reads at 4.5:1 (a light theme's accent is often too pale for text).
QColor readableTint(const QPalette& palette)
{
    QColor tint = palette.color(QPalette::Highlight);
    const QColor window = palette.color(QPalette::Window);
    // Against a window of luminance 0.18 white and black contrast about equally, 4.57 and 4.6 to
    // 1. Below that a lighter tint has more room, above it a darker one.
    const bool darkWindow = luminance(window) < 0.18;
    // The step limit ends the loop for a colour that cannot get there: black stays black however
    // often it is made lighter.
    for (int step = 0; step < 40 && contrast(tint, window) < fillContrast; ++step)
        tint = darkWindow ? tint.lighter(106) : tint.darker(106);
    return tint;
}

QColor accentFill(const QPalette& palette)
{
    QColor fill = palette.color(QPalette::Highlight);
    const QColor text = palette.color(QPalette::HighlightedText);
    // The text colour is fixed here, so the fill moves away from it: darker under light text,
    // lighter under dark text.
    const bool lightText = luminance(text) > luminance(fill);
    for (int step = 0; step < 40 && contrast(fill, text) < fillContrast; ++step)
        fill = lightText ? fill.darker(106) : fill.lighter(106);
    return fill;
}

} // namespace

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The order of the two colours does not matter. White on black gives 1.05 / 0.05 = 21, equal
    // colours give 1, and the 0.05 keeps black from dividing by zero. Alpha is not looked at.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor color(Color role, const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const bool dark = isDark(palette);
    switch (role) {
    case Color::primary:
        return text;
    case Color::secondary:
        // Far enough from the primary text to tell them apart, and still 4.5:1 on the window.
        return withAlpha(text, 0.62);
    case Color::tertiary:
        // The alpha lets the background through, so the shade seen depends on what the text is
        // painted over.
        return withAlpha(text, 0.50);
    case Color::quaternary:
        return withAlpha(text, 0.30);
    case Color::tint:
        return readableTint(palette);
    case Color::accentFill:
        return accentFill(palette);
    case Color::orange:
        return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xE0, 0x7B, 0x00);
    case Color::green:
        return dark ? QColor(0x32, 0xD7, 0x4B) : QColor(0x1E, 0x9E, 0x3A);
    case Color::red:
        return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD7, 0x26, 0x1E);
    }
    return text;
}

} // namespace Theme
