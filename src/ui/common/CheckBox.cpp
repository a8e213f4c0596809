#include "ui/common/CheckBox.h"

#include "ui/common/Theme.h"

#include <QPainter>
#include <QStyleOptionButton>

CheckBox::CheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

void CheckBox::paintEvent(QPaintEvent* event)
{
    QCheckBox::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The text's own colour at half strength: 3:1 or more on the window, as a control's edge
    // needs, in light and dark alike.
    QColor rim = Theme::color(Theme::Color::tertiary, palette());
    if (!isEnabled())
        rim.setAlphaF(rim.alphaF() * 0.5f);
    painter.setPen(QPen(rim, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}
