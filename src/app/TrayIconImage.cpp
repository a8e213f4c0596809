#include "app/TrayIconImage.h"

#include "ui/common/Mark.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <utility>

namespace TrayIconImage {

QColor ink(bool darkPanel)
{
    return darkPanel ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x1C, 0x1C, 0x1E);
}

QColor inkOn(const QColor& panel)
{
    return contrast(ink(true), panel) >= contrast(ink(false), panel) ? ink(true) : ink(false);
}

double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Digits as 3 x 5 cells, drawn as filled squares: crisp at the badge's few pixels, and
// painting them needs no font (the font stack alone would add megabytes to an idle app).
constexpr int glyphRows = 5;
const char* glyph(QChar c)
{
    static const char* const digits[] = {"111101101101111", "010110010010111", "111001111100111",
                                         "111001111001111", "101101111001001", "111100111001111",
                                         "111100111101111", "111001001001001", "111101111101111",
                                         "111101111001111"};
    if (c.isDigit())
        return digits[c.digitValue()];
    return "000010111010000"; // "+"
}

QString label(int openCount)
{
    return openCount > 99 ? QStringLiteral("99+") : QString::number(openCount);
}

// Width in cells: three each with one between.
int labelCells(const QString& text)
{
    return int(text.size()) * 4 - 1;
}

const QColor badgeRed(0xD3, 0x2F, 0x2F); // white on it: 5:1

// The badge's body with its digits, `cell` pixels a cell, its bottom-right corner at `corner`.
QRect paintBadge(QPainter& painter, const QPoint& corner, int cell, int pad, const QString& text)
{
    const int height = glyphRows * cell + 2 * pad;
    const int width = std::max(height, labelCells(text) * cell + 2 * pad);
    const QRect body(corner.x() - width, corner.y() - height, width, height);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeRed);
    painter.drawRoundedRect(QRectF(body), height / 2.0, height / 2.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    int x = body.x() + (width - labelCells(text) * cell) / 2;
    const int y = body.y() + pad;
    for (const QChar c : text) {
        const char* bits = glyph(c);
        for (int row = 0; row < glyphRows; ++row)
            for (int column = 0; column < 3; ++column)
                if (bits[row * 3 + column] == '1')
                    painter.fillRect(x + column * cell, y + row * cell, cell, cell, Qt::white);
        x += 4 * cell;
    }
    return body;
}

// Cell and padding per icon size: the badge stays in the corner the ring leaves free, about
// two fifths of the icon high, so the check stays in sight.
std::pair<int, int> badgeScale(int pixels)
{
    if (pixels < 32)
        return {1, 1};
    if (pixels < 48)
        return {2, 1};
    return {2, 2};
}

// Paints a size when a tray first asks for it: an XEmbed tray shows one size only, and
// painting all of them before the icon is shown delays it (the larger badges even start
// Qt's painting threads, which then idle for half a minute).
class BadgeEngine final : public QIconEngine {
public:
    explicit BadgeEngine(std::function<QImage(int pixels)> paint)
        : m_paint(std::move(paint))
    {
    }

    QIconEngine* clone() const override
    {
        auto* copy = new BadgeEngine(m_paint);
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
            found = m_painted.insert(pixels, m_paint(pixels));
        return *found;
    }

    std::function<QImage(int pixels)> m_paint;
    QHash<int, QImage> m_painted;
};

// Lays `picture` over a rim of `colour`: every pixel within `width` of a drawn one takes the
// strongest coverage around it, so the rim follows the anti-aliased edge all the way round.
QImage withRim(const QImage& picture, const QColor& colour, int width)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage rim(source.size(), QImage::Format_ARGB32_Premultiplied);
    rim.fill(Qt::transparent);
    const int reach = width * width + width; // a disc, rounded out by half a pixel
    for (int y = 0; y < source.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(rim.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            int alpha = 0;
            for (int dy = -width; dy <= width; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= source.height())
                    continue;
                const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
                for (int dx = -width; dx <= width; ++dx) {
                    const int sx = x + dx;
                    if (sx >= 0 && sx < source.width() && dx * dx + dy * dy <= reach)
                        alpha = std::max(alpha, qAlpha(in[sx]));
                }
            }
            out[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alpha));
        }
    }
    QPainter painter(&rim);
    painter.drawImage(0, 0, source);
    return rim;
}

QImage badged(int pixels, int openCount, const QColor& ink)
{
    QImage result = Mark::image(pixels, ink);
    if (openCount <= 0)
        return result;
    const auto [cell, pad] = badgeScale(pixels);
    const QString text = label(openCount);
    const int height = glyphRows * cell + 2 * pad;
    const int width = std::max(height, labelCells(text) * cell + 2 * pad);
    // A one-pixel gap of panel between mark and badge keeps them apart on any panel colour.
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QRectF gap(pixels - width - 1, pixels - height - 1, width + 1, height + 1);
    painter.drawRoundedRect(gap, gap.height() / 2, gap.height() / 2);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintBadge(painter, QPoint(pixels, pixels), cell, pad, text);
    return result;
}

} // namespace

QImage image(int pixels, int openCount, const QColor& ink, Rim rim)
{
    const QImage plain = badged(pixels, openCount, ink);
    if (rim == Rim::none)
        return plain;
    // One pixel up to 24, two above: enough to trace the strokes, too little to thicken them
    // into a blot. The mark's inset leaves room for it inside the square.
    return withRim(plain, inkOn(ink), pixels > 24 ? 2 : 1);
}

QImage overlayImage(int pixels, int openCount)
{
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (openCount <= 0)
        return result;
    const QString text = label(openCount);
    // As large as the square allows: hosts draw the overlay at a fraction of the icon.
    const int cell = std::max(1, pixels / (std::max(glyphRows, labelCells(text)) + 2));
    QPainter painter(&result);
    paintBadge(painter, QPoint(pixels, pixels), cell, cell, text);
    return result;
}

QIcon icon(int openCount, const QColor& ink, Rim rim)
{
    return QIcon(new BadgeEngine(
        [openCount, ink, rim](int pixels) { return image(pixels, openCount, ink, rim); }));
}

QIcon overlay(int openCount)
{
    if (openCount <= 0)
        return {};
    return QIcon(
        new BadgeEngine([openCount](int pixels) { return overlayImage(pixels, openCount); }));
}

} // namespace TrayIconImage
