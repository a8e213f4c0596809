/*
 * Lets the base button paint itself, then draws a dashed ring on top while it has focus.
 */
#include "ui/onboarding/SegmentButton.h"

#include <QPainter>

SegmentButton::SegmentButton(const QString& text, QWidget* parent)
    : AccentButton(text, parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentButton::paintEvent(QPaintEvent* event)
{
    AccentButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring must contrast with what lies under it: highlighted-text colour on the accent fill,
    // the accent colour otherwise.
    const QColor ring = palette().color(filled() ? QPalette::HighlightedText : QPalette::Highlight);
    painter.setPen(QPen(ring, 1.5, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 3, 3);
}
