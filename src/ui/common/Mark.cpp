#include "ui/common/Mark.h"

#include <QPainter>
#include <QPainterPath>

namespace Mark {

void draw(QPainter& painter, const QRectF& rect, const QColor& color)
{
    // Drawn on a 480-unit canvas centred on the origin with y pointing up.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    painter.scale(rect.width() / 480.0, -rect.height() / 480.0);

    // With y flipped, Qt's counter-clockwise angles run clockwise: negate them.
    const QRectF ring(-210, -210, 420, 420);
    QPainterPath path;
    path.arcMoveTo(ring, -86);
    path.arcTo(ring, -86, -278);
    path.moveTo(-90, 8);
    path.lineTo(-28, -54);
    path.lineTo(78, 62);
    painter.setPen(QPen(color, 60, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(148, 159), 54, 54);
    painter.restore();
}

QImage image(int pixels, const QColor& color)
{
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const qreal inset = pixels / 18.0;
    draw(painter, QRectF(0, 0, pixels, pixels).adjusted(inset, inset, -inset, -inset), color);
    return result;
}

} // namespace Mark
