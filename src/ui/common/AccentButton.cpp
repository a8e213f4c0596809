/*
 * Paints a push button as an accent-coloured rounded rectangle with centred text, or leaves the
 * whole painting to QPushButton when filled() says no.
 */
#include "ui/common/AccentButton.h"

#include "ui/common/Theme.h"

#include <QPainter>

AccentButton::AccentButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

bool AccentButton::filled() const
{
    return isEnabled() && (!isCheckable() || isChecked());
}

void AccentButton::paintEvent(QPaintEvent* event)
{
    // Disabled or not chosen, it keeps the plain look that tells it apart.
    if (!filled()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::color(Theme::Color::accentFill, palette());
    // While pressed, 112 divides the colour's brightness by 1.12, just enough to show.
    if (isDown())
        fill = fill.darker(112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // One pixel is left free on each side: a 100 by 30 button fills 98 by 28.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
