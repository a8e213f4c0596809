#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// The app's mark: a ring open at the upper right with a dot in the gap and a check inside.
namespace Mark {

// Paints the mark fitted to `rect` (stretched when it is not square) in one colour; the
// painter's state is left as it was.
void draw(QPainter& painter, const QRectF& rect, const QColor& color);

// The mark on a transparent square of `pixels`, inset by one logical pixel in 18 as the tray
// and header pictures are.
QImage image(int pixels, const QColor& color);

} // namespace Mark
