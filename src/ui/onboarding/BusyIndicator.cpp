/*
 * Draws a ring of eight spokes and turns it by one spoke every 100 milliseconds, a full turn in
 * 0.8 seconds. A timer advances the step and asks for a repaint, and the paint derives the opacity
 * of the spokes from that step. Showing and hiding the widget starts and stops the timer.
 */
#include "ui/onboarding/BusyIndicator.h"

#include "ui/common/Theme.h"

#include <QPainter>

namespace {

constexpr int spokes = 8;

} // namespace

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("진행 중"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

QSize BusyIndicator::sizeHint() const
{
    return {16, 16};
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = Theme::color(Theme::Color::primary, palette());
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade out.
        const int age = (m_step - i + spokes) % spokes;
        // At step 2, spoke 2 has age 0 and is opaque, spoke 1 has age 1, and spoke 3 has age 7 and
        // the lowest opacity, 0.2.
        color.setAlphaF(float(1.0 - 0.8 * age / (spokes - 1)));
        QPen pen(color, side / 8.0, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        painter.rotate(360.0 / spokes);
    }
}
