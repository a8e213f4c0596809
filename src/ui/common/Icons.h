#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The project's own monochrome symbols, bundled as SVG and recoloured to the palette, so no
// icon depends on the desktop's theme.
namespace Icons {

enum class Symbol {
    checkmarkCircleFill,
    checkmarkCircle,
    circle,
    circleDashed,
    xmarkCircle,
    personCropCircleBadgeExclamationmark,
    globe,
    sparkles,
    sparklesRectangleStackFill,
    plusCircleFill,
    gearshape,
    exclamationmarkTriangleFill,
    exclamationmarkTriangle,
    ellipsis,
    clock,
    chevronDown,
    chevronRight,
    arrowUpForwardApp,
};

// The symbol in one colour, square, `size` logical pixels at the device pixel ratio given.
QPixmap pixmap(Symbol symbol, const QColor& color, int size, qreal devicePixelRatio = 1.0);
// An icon that paints the symbol in `color` at whatever size a widget asks for.
QIcon icon(Symbol symbol, const QColor& color);
// The app's own icon in its colours, as the desktop entry shows it: every window's icon and
// the headers' picture.
QIcon appIcon();
// The app's icon drawn once, `size` logical pixels square: not through the icon, whose engine
// keeps what it draws in Qt's pixmap cache, and that cache's flush timer then wakes the app
// at rest half a minute later, and again.
QPixmap appPixmap(int size, qreal devicePixelRatio);

} // namespace Icons
