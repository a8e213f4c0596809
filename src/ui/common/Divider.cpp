/*
 * Paints a one-pixel line across the width its layout gives it, in the primary colour at low
 * opacity, slightly stronger on dark palettes.
 */
#include "ui/common/Divider.h"

#include "ui/common/Theme.h"

#include <QPainter>

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor line = Theme::color(Theme::Color::primary, palette());
    line.setAlphaF(Theme::isDark(palette()) ? 0.18f : 0.14f);
    painter.fillRect(rect(), line);
}
