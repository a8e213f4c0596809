#include "TrayIconImage.h"

#include "Mark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace TrayIconImage {

QColor ink(bool darkPanel)
{
    return darkPanel ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x1C, 0x1C, 0x1E);
}

namespace {

// Bottom-right, about half the icon high, widened for more digits; a pale rim keeps it apart
// from the mark on either panel.
void paintBadge(QPainter& painter, int pixels, const QString& label)
{
    const qreal height = pixels * 0.56;
    QFont font;
    font.setBold(true);
    font.setPixelSize(qMax(7, qRound(height * 0.82)));
    const QFontMetricsF metrics(font);
    const qreal width =
        qMin(qreal(pixels), qMax(height, metrics.horizontalAdvance(label) + height * 0.4));
    const QRectF badge(pixels - width, pixels - height, width, height);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 230), qMax(1.0, pixels / 24.0)));
    painter.setBrush(QColor(0xE0, 0x3B, 0x2F));
    painter.drawRoundedRect(badge, height / 2, height / 2);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, label);
}

} // namespace

QImage image(int pixels, int openCount, const QColor& ink)
{
    QImage result = Mark::image(pixels, ink);
    if (openCount <= 0)
        return result;
    QPainter painter(&result);
    paintBadge(painter, pixels,
               openCount > 99 ? QStringLiteral("99+") : QString::number(openCount));
    return result;
}

QIcon icon(int openCount, const QColor& ink)
{
    QIcon result;
    for (int pixels : sizes)
        result.addPixmap(QPixmap::fromImage(image(pixels, openCount, ink)));
    return result;
}

} // namespace TrayIconImage
