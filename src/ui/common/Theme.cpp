#include "ui/common/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace Theme {

namespace {

qreal baseSize(const QFont& base)
{
    return base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
}

QFont sized(QFont font, qreal size)
{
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
        return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), b - 1);
    }
    return base;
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
        return withAlpha(text, 0.75);
    case Color::tertiary:
        return withAlpha(text, 0.50);
    case Color::quaternary:
        return withAlpha(text, 0.30);
    case Color::tint:
        return palette.color(QPalette::Highlight);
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
