#include "app/TrayIconImage.h"

#include "ui/common/Mark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QIconEngine>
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

// Paints a size when a tray first asks for it: an XEmbed tray shows one size only, and
// painting all of them before the icon is shown delays it (the larger badges even start
// Qt's painting threads, which then idle for half a minute).
class BadgeEngine final : public QIconEngine {
public:
    BadgeEngine(int openCount, const QColor& ink)
        : m_openCount(openCount)
        , m_ink(ink)
    {
    }

    QIconEngine* clone() const override
    {
        auto* copy = new BadgeEngine(m_openCount, m_ink);
        copy->m_painted = m_painted;
        return copy;
    }

    QString key() const override { return QStringLiteral("ruk.badge"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> result;
        for (int pixels : sizes)
            result.append(QSize(pixels, pixels));
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int pixels = nearest(qMin(size.width(), size.height()));
        return QSize(pixels, pixels).boundedTo(size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize fitted = actualSize(size, QIcon::Normal, QIcon::Off);
        QPixmap result = QPixmap::fromImage(painted(nearest(qMin(size.width(), size.height()))));
        if (result.size() != fitted)
            result = result.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap drawn = pixmap(rect.size(), mode, state);
        painter->drawPixmap(QRect(rect.topLeft(), drawn.size())
                                .translated((rect.width() - drawn.width()) / 2,
                                            (rect.height() - drawn.height()) / 2),
                            drawn);
    }

private:
    // The smallest painted size that covers the request, as Qt's own icons choose.
    static int nearest(int pixels)
    {
        for (int candidate : sizes)
            if (candidate >= pixels)
                return candidate;
        return sizes.last();
    }

    const QImage& painted(int pixels)
    {
        auto found = m_painted.find(pixels);
        if (found == m_painted.end())
            found = m_painted.insert(pixels, image(pixels, m_openCount, m_ink));
        return *found;
    }

    int m_openCount;
    QColor m_ink;
    QHash<int, QImage> m_painted;
};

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
    return QIcon(new BadgeEngine(openCount, ink));
}

} // namespace TrayIconImage
