/*
 * Paints a push button as link text and leaves clicks, keys and focus to QPushButton. The colour
 * tells whether it is enabled or pressed, and an underline marks the mouse over it.
 */
#include "ui/onboarding/LinkButton.h"

#include "ui/common/Theme.h"

#include <QPainter>

LinkButton::LinkButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Has Qt repaint the button when the mouse enters or leaves, which the underline depends on.
    setAttribute(Qt::WA_Hover);
}

QSize LinkButton::sizeHint() const
{
    // Leaves 6 pixels at the sides and 4 above and below, room for the focus ring.
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(12, 8);
}

QSize LinkButton::minimumSizeHint() const
{
    return sizeHint();
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = isEnabled() ? Theme::color(Theme::Color::tint, palette())
                               : Theme::color(Theme::Color::tertiary, palette());
    if (isDown())
        color = color.darker(130);
    QFont shown = font();
    shown.setUnderline(underMouse() && isEnabled());
    painter.setFont(shown);
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Moved in by 1 so the pen of 1.5, centred on the edge, is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}
