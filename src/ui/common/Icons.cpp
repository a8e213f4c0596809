/*
 * Turns bundled SVG drawings into pixmaps and icons. For a symbol, paintSymbol() finds the
 * resource, renders it at the target's pixel ratio and tints it in one colour; SymbolEngine offers
 * that to QIcon, and pixmap() uses the same engine for a single picture. The app's own icon skips
 * the tinting and keeps its colours. Both routes call loadDrawings() before they touch a resource
 * path.
 */
#include "ui/common/Icons.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

#include <memory>

// The drawings live in a static library, whose resources the linker keeps only when asked.
static void loadDrawings()
{
    static const bool loaded = [] {
        // Q_INIT_RESOURCE does not work inside a namespace, which is why this function stands
        // outside Icons. The static local runs it only once.
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace Icons {

namespace {

QString resourceOf(Symbol symbol)
{
    loadDrawings();
    // Indexed by the enum's value, so the order must match Symbol exactly: globe is 6 in both. A
    // new symbol needs its entry at the same position.
    static const char* const names[] = {
        "checkmark.circle.fill",
        "checkmark.circle",
        "circle",
        "circle.dashed",
        "xmark.circle",
        "person.crop.circle.badge.exclamationmark",
        "globe",
        "sparkles",
        "sparkles.rectangle.stack.fill",
        "plus.circle.fill",
        "gearshape",
        "exclamationmark.triangle.fill",
        "exclamationmark.triangle",
        "ellipsis",
        "clock",
        "chevron.down",
        "chevron.right",
        "arrow.up.forward.app",
    };
    return QStringLiteral(":/icons/") + QString::fromLatin1(names[int(symbol)]) +
           QStringLiteral(".svg");
}

// Renders the drawing's shape, then floods it with the colour: the SVGs are black shapes.
// Qt's SVG image plug-in reads them, so Qt's SVG library is loaded at the first drawing, not
// at every start of the app.
void paintSymbol(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& color)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    QImageReader reader(resourceOf(symbol));
    // Read in device pixels to stay sharp: a 16 by 16 rect at ratio 2 gives a 32 by 32 image.
    reader.setScaledSize(rect.size().toSize() * ratio);
    QImage shape = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return;
    shape.setDevicePixelRatio(ratio);
    {
        QPainter shapePainter(&shape);
        // SourceIn puts the colour only where the shape is opaque, in proportion to its alpha, so
        // smoothed edges survive.
        shapePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shapePainter.fillRect(QRectF(QPointF(0, 0), rect.size()), color);
    }
    painter.drawImage(rect.topLeft(), shape);
}

class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(Symbol symbol, const QColor& color)
        : m_symbol(symbol)
        , m_color(color)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        // The largest centred square keeps the symbol undistorted: a 30 by 20 rect gives a side of
        // 20, moved 5 to the right.
        const int side = qMin(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2.0,
                            rect.y() + (rect.height() - side) / 2.0, side, side);
        paintSymbol(*painter, square, m_symbol, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap result(size * scale);
        result.setDevicePixelRatio(scale);
        // A new pixmap's content is undefined until filled, and the symbol covers only part of it.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new SymbolEngine(m_symbol, m_color); }

private:
    Symbol m_symbol;
    QColor m_color;
};

} // namespace

QPixmap pixmap(Symbol symbol, const QColor& color, int size, qreal devicePixelRatio)
{
    return SymbolEngine(symbol, color)
        .scaledPixmap(QSize(size, size), QIcon::Normal, QIcon::Off, devicePixelRatio);
}

QIcon icon(Symbol symbol, const QColor& color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(symbol, color));
}

QIcon appIcon()
{
    loadDrawings();
    return QIcon(QStringLiteral(":/icons/ramong.svg"));
}

QPixmap appPixmap(int size, qreal devicePixelRatio)
{
    loadDrawings();
    QImageReader reader(QStringLiteral(":/icons/ramong.svg"));
    // As the icon's engine draws it: the drawing's shape kept, centred.
    const QSize square = QSize(size, size) * devicePixelRatio;
    // A 100 by 50 drawing at size 44 and ratio 2 becomes 88 by 44 in a square of 88, placed 22
    // down.
    QSize drawn = reader.size().isValid() ? reader.size() : square;
    drawn.scale(square, Qt::KeepAspectRatio);
    reader.setScaledSize(drawn);
    QPixmap pixmap(square);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawImage(
        QPoint((square.width() - drawn.width()) / 2, (square.height() - drawn.height()) / 2),
        reader.read());
    painter.end();
    // Set only after painting, so the offsets above count device pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace Icons
