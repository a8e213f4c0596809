/*
 * Paints the panel's rounded background, looking the colour up at each paint so that it follows
 * the palette.
 */
#include "ui/onboarding/TintedBox.h"

#include "ui/common/Theme.h"

#include <QPainter>

TintedBox::TintedBox(QWidget* parent)
    : QWidget(parent)
{
}

void TintedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::color(Theme::Color::secondary, palette());
    // Scales the colour's own alpha, so 0.5 becomes 0.035.
    fill.setAlphaF(fill.alphaF() * 0.07f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}
