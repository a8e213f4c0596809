#include "ui/common/Icons.h"
#include "ui/common/Mark.h"

#include <QStyle> // ScreenShot.h uses it without including it

#include "ScreenShot.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QWidget>
#include <QtMath>

#include <cmath>

using namespace Qt::StringLiterals;
using Icons::Symbol;

namespace {

const int appIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString appIconPath(int size)
{
    return QStringLiteral(RUK_SOURCE_DIR) +
           u"/packaging/icons/hicolor/%1x%1/apps/ramong.png"_s.arg(size);
}

// The mark's own coordinates (480 units centred on the origin, y up) on Mark::image's square.
QPoint markPixel(int pixels, qreal x, qreal y)
{
    const qreal scale = (pixels - 2.0 * pixels / 18.0) / 480.0;
    return QPoint(int(pixels / 2.0 + x * scale), int(pixels / 2.0 - y * scale));
}

// Every symbol at the sizes the views use, in the palette's text and accent colours, then the
// 16 px row magnified so a blurred edge shows, and the application icon at every size it ships.
class ContactSheet : public QWidget {
public:
    ContactSheet() { setFixedSize(labelWidth + 18 * cell + margin, 500); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::WindowText));
        const QColor text = palette().color(QPalette::WindowText);
        const QColor accent = palette().color(QPalette::Highlight);
        struct Row {
            int size;
            QColor color;
            int zoom;
        };
        const Row rows[] = {
            {16, text, 1}, {20, text, 1}, {32, text, 1}, {20, accent, 1}, {16, text, 3}};
        int y = margin;
        for (const Row& row : rows) {
            const int height = row.size * row.zoom;
            painter.drawText(QRect(margin, y, labelWidth - margin, height), Qt::AlignVCenter,
                             row.zoom == 1 ? QString::number(row.size)
                                           : u"%1×%2"_s.arg(row.size).arg(row.zoom));
            for (int i = 0; i < 18; ++i) {
                const QPixmap symbol = Icons::pixmap(Symbol(i), row.color, row.size);
                const QRect place(labelWidth + i * cell + (cell - height) / 2, y, height, height);
                painter.drawPixmap(place, symbol);
            }
            y += height + 12;
        }
        int x = margin;
        for (int size : appIconSizes) {
            painter.drawImage(QPoint(x, y), QImage(appIconPath(size)));
            x += size + 12;
        }
        for (int size : {16, 22, 32}) {
            painter.drawImage(QPoint(x, y), Mark::image(size, text));
            x += size + 12;
        }
    }

private:
    static constexpr int labelWidth = 48;
    static constexpr int cell = 52;
    static constexpr int margin = 12;
};

} // namespace

class tst_Icons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void symbolDrawsItsShapeInTheAskedColour_data();
    void symbolDrawsItsShapeInTheAskedColour();
    void markHasItsGapDotAndCheck();
    void appIconShipsAtEverySize();
    void contactSheet();
};

void tst_Icons::initTestCase()
{
    // The drawings live in the static ruk_ui library, whose unreferenced resource object the
    // linker would otherwise leave out.
    Q_INIT_RESOURCE(icons);
}

void tst_Icons::symbolDrawsItsShapeInTheAskedColour_data()
{
    QTest::addColumn<Symbol>("symbol");
    QTest::addColumn<QString>("file");
    // Points on the 24-unit drawing: one on the ink, one that must stay clear (for the solid
    // variants, inside the cut-out mark), so a swapped, blank or uncut drawing fails.
    QTest::addColumn<QPointF>("ink");
    QTest::addColumn<QPointF>("clear");

    const struct {
        Symbol symbol;
        const char* file;
        QPointF ink, clear;
    } rows[] = {
        {Symbol::checkmarkCircleFill, "checkmark.circle.fill", {12, 3}, {10.7, 15.2}},
        {Symbol::checkmarkCircle, "checkmark.circle", {10.7, 15.2}, {12, 7}},
        {Symbol::circle, "circle", {12, 3}, {12, 12}},
        {Symbol::circleDashed, "circle.dashed", {21, 12}, {20.56, 14.78}},
        {Symbol::xmarkCircle, "xmark.circle", {12, 12}, {12, 8.5}},
        {Symbol::personCropCircleBadgeExclamationmark,
         "person.crop.circle.badge.exclamationmark",
         {16, 18.7},
         {18.7, 17.7}},
        {Symbol::globe, "globe", {12, 12}, {10, 10}},
        {Symbol::sparkles, "sparkles", {9.4, 13.7}, {3, 4}},
        {Symbol::sparklesRectangleStackFill,
         "sparkles.rectangle.stack.fill",
         {5, 19},
         {10.4, 14.8}},
        {Symbol::plusCircleFill, "plus.circle.fill", {12, 3}, {12, 12}},
        {Symbol::gearshape, "gearshape", {12, 4.9}, {12, 12}},
        {Symbol::exclamationmarkTriangleFill, "exclamationmark.triangle.fill", {6, 18}, {12, 11}},
        {Symbol::exclamationmarkTriangle, "exclamationmark.triangle", {12, 11}, {8, 16}},
        {Symbol::ellipsis, "ellipsis", {12, 12}, {8.75, 12}},
        {Symbol::clock, "clock", {12, 8}, {8, 12}},
        {Symbol::chevronDown, "chevron.down", {12, 14.5}, {12, 9}},
        {Symbol::chevronRight, "chevron.right", {14.5, 12}, {9, 12}},
        {Symbol::arrowUpForwardApp, "arrow.up.forward.app", {15, 9}, {8, 16}},
    };
    for (const auto& row : rows)
        QTest::newRow(row.file) << row.symbol << QString::fromLatin1(row.file) << row.ink
                                << row.clear;
}

void tst_Icons::symbolDrawsItsShapeInTheAskedColour()
{
    QFETCH(Symbol, symbol);
    QFETCH(QString, file);
    QFETCH(QPointF, ink);
    QFETCH(QPointF, clear);

    QSvgRenderer renderer(u":/icons/"_s + file + u".svg"_s);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));

    const int size = 48;
    const QColor color(0x0A, 0x84, 0xFF);
    const QImage image = Icons::pixmap(symbol, color, size).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    const qreal scale = size / 24.0;
    QCOMPARE(image.pixelColor((ink * scale).toPoint()).alpha(), 255);
    QCOMPARE(image.pixelColor((clear * scale).toPoint()).alpha(), 0);

    // Every visible pixel is the asked colour, and the ink sits in the middle of the square.
    QRect inkBox;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            inkBox |= QRect(x, y, 1, 1);
            QVERIFY2(std::abs(pixel.red() - color.red()) <= 3 &&
                         std::abs(pixel.green() - color.green()) <= 3 &&
                         std::abs(pixel.blue() - color.blue()) <= 3,
                     qPrintable(u"(%1, %2) is %3"_s.arg(x).arg(y).arg(pixel.name())));
        }
    }
    const QPointF offCentre = QRectF(inkBox).center() - QPointF(size / 2.0, size / 2.0);
    QVERIFY2(std::abs(offCentre.x()) <= scale && std::abs(offCentre.y()) <= scale,
             qPrintable(u"ink box %1,%2 %3×%4"_s.arg(inkBox.x())
                            .arg(inkBox.y())
                            .arg(inkBox.width())
                            .arg(inkBox.height())));
}

void tst_Icons::markHasItsGapDotAndCheck()
{
    const int pixels = 180;
    const QImage mark = Mark::image(pixels, Qt::black);
    const auto alphaAt = [&](qreal x, qreal y) {
        return qAlpha(mark.pixel(markPixel(pixels, x, y)));
    };
    const auto onRing = [&](qreal degrees) {
        const qreal radians = qDegreesToRadians(degrees);
        return alphaAt(210 * std::cos(radians), 210 * std::sin(radians));
    };

    for (qreal degrees : {90.0, 135.0, 180.0, 270.0, 359.0})
        QVERIFY2(onRing(degrees) == 255, qPrintable(u"ring missing at %1°"_s.arg(degrees)));
    // The gap runs from 4° to 86°, upper right; the dot sits in it, clear of both ends.
    QCOMPARE(onRing(20), 0);
    QCOMPARE(onRing(75), 0);
    QCOMPARE(alphaAt(148, 159), 255);
    // The check's corner and both arms are inside the ring, with clear space above it.
    QCOMPARE(alphaAt(-28, -54), 255);
    QCOMPARE(alphaAt(-90, 8), 255);
    QCOMPARE(alphaAt(78, 62), 255);
    QCOMPARE(alphaAt(0, 100), 0);
    QCOMPARE(alphaAt(0, -130), 0);
    // Nothing outside the ring, which keeps the inset of one pixel in 18.
    QCOMPARE(qAlpha(mark.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(mark.pixel(pixels / 2, 2)), 0);
}

void tst_Icons::appIconShipsAtEverySize()
{
    const QString svg = QStringLiteral(RUK_SOURCE_DIR) + u"/packaging/icons/ramong.svg"_s;
    QVERIFY(QSvgRenderer(svg).isValid());
    QFile source(svg), scalable(QStringLiteral(RUK_SOURCE_DIR) +
                                u"/packaging/icons/hicolor/scalable/apps/ramong.svg"_s);
    QVERIFY(source.open(QIODevice::ReadOnly) && scalable.open(QIODevice::ReadOnly));
    QVERIFY2(source.readAll() == scalable.readAll(), "run scripts/render-icons.sh");

    for (int size : appIconSizes) {
        const QImage icon(appIconPath(size));
        QVERIFY2(!icon.isNull(), qPrintable(appIconPath(size)));
        QCOMPARE(icon.size(), QSize(size, size));
        // The tile fills the middle, the mark is lighter than the tile around it.
        const QColor middle = icon.pixelColor(size / 2, size / 2);
        const QColor tile = icon.pixelColor(size / 2, size / 8);
        QCOMPARE(tile.alpha(), 255);
        QCOMPARE(middle.alpha(), 255);
        QVERIFY(middle.lightness() > tile.lightness());
    }
}

void tst_Icons::contactSheet()
{
    if (!ScreenShot::wanted())
        QSKIP("RUK_SCREENSHOT_DIR is not set");
    ContactSheet sheet;
    ScreenShot::save(&sheet, u"icons"_s);
}

QTEST_MAIN(tst_Icons)
#include "tst_Icons.moc"
