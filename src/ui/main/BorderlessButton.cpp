/*
 * A flat tool button whose label colour is set through its palette and which paints a tinted ring
 * over the style's drawing while it has the focus.
 */
#include "ui/main/BorderlessButton.h"

#include "ui/common/Theme.h"

#include <QPainter>

BorderlessButton::BorderlessButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
}

BorderlessButton::BorderlessButton(const QString& text, QWidget* parent)
    : BorderlessButton(parent)
{
    setText(text);
}

void BorderlessButton::setLabelColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Active, QPalette::ButtonText, color);
    colors.setColor(QPalette::Inactive, QPalette::ButtonText, color);
    setPalette(colors);
}

void BorderlessButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::color(Theme::Color::tint, palette()), 1.5));
    painter.setBrush(Qt::NoBrush);
    // Drawn 1 pixel inside the edge, because the 1.5-pixel pen reaches 0.75 to either side of its
    // line and would otherwise be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}
