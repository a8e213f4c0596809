#include "app/TrayIconImage.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

// Pixels of the badge's red in the lower right quarter.
int redPixels(const QImage& image)
{
    int count = 0;
    for (int y = image.height() / 2; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.alpha() > 200 && c.red() > 180 && c.green() < 120 && c.blue() < 120;
        }
    return count;
}

} // namespace

class TestTrayIconImage : public QObject {
    Q_OBJECT
private slots:
    void badgeOnlyForOpenToDos_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("count");
        for (int pixels : TrayIconImage::sizes)
            for (int count : {0, 3, 42, 1000})
                QTest::addRow("%d px, %d open", pixels, count) << pixels << count;
    }

    void badgeOnlyForOpenToDos()
    {
        QFETCH(int, pixels);
        QFETCH(int, count);
        const QImage image = TrayIconImage::image(pixels, count, TrayIconImage::ink(true));
        QCOMPARE(image.size(), QSize(pixels, pixels));
        if (count == 0)
            QCOMPARE(redPixels(image), 0);
        else
            QVERIFY2(redPixels(image) >= pixels * pixels / 40, "no badge in the corner");
    }

    void everySizeIsPaintedForItself()
    {
        const QIcon icon = TrayIconImage::icon(5, TrayIconImage::ink(false));
        QList<QSize> available = icon.availableSizes();
        std::sort(available.begin(), available.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        QList<QSize> expected;
        for (int pixels : TrayIconImage::sizes)
            expected.append(QSize(pixels, pixels));
        QCOMPARE(available, expected);
    }

    void iconHandsOutThePaintedSizes()
    {
        // The icon paints a size when a tray asks: each listed size is that size's own
        // picture, and an in-between request is the next larger one scaled down.
        const QColor ink = TrayIconImage::ink(true);
        const QIcon icon = TrayIconImage::icon(42, ink);
        for (int pixels : TrayIconImage::sizes) {
            const QImage handed = icon.pixmap(QSize(pixels, pixels))
                                      .toImage()
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(handed, TrayIconImage::image(pixels, 42, ink));
        }
        QCOMPARE(icon.actualSize(QSize(23, 23)), QSize(23, 23));
        QCOMPARE(icon.pixmap(QSize(23, 23)).size(), QSize(23, 23));
        QCOMPARE(icon.actualSize(QSize(96, 96)), QSize(48, 48));
        QVERIFY(redPixels(icon.pixmap(QSize(23, 23)).toImage()) > 0);
        const QIcon copy = icon; // trays keep copies; the copy paints the same
        QCOMPARE(copy.pixmap(QSize(16, 16))
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 TrayIconImage::image(16, 42, ink));
    }

    void inkStandsOutOnItsPanel()
    {
        // Mark pixels away from the badge: light on a dark panel, dark on a light one.
        for (bool dark : {true, false}) {
            const QImage image = TrayIconImage::image(48, 0, TrayIconImage::ink(dark));
            int inked = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() == 255)
                        inked += dark ? c.lightness() > 200 : c.lightness() < 60;
                }
            QVERIFY2(inked > 100, dark ? "mark not light" : "mark not dark");
        }
    }

    void pictureForPeople()
    {
        // With RUK_SCREENSHOT_DIR set: every size and count on a dark and a light panel.
        const QString folder = qEnvironmentVariable("RUK_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("RUK_SCREENSHOT_DIR not set");
        QImage sheet(5 * 60, 2 * 4 * 56, QImage::Format_ARGB32);
        QPainter painter(&sheet);
        int row = 0;
        for (bool dark : {true, false})
            for (int count : {0, 3, 42, 1000}) {
                painter.fillRect(0, row * 56, sheet.width(), 56,
                                 dark ? QColor(0x20, 0x20, 0x22) : QColor(0xEE, 0xEE, 0xEE));
                int x = 4;
                for (int pixels : TrayIconImage::sizes) {
                    painter.drawImage(
                        x, row * 56 + 4,
                        TrayIconImage::image(pixels, count, TrayIconImage::ink(dark)));
                    x += 60;
                }
                ++row;
            }
        painter.end();
        QVERIFY(sheet.save(QDir(folder).filePath(QStringLiteral("tray-icons.png"))));
    }
};

QTEST_MAIN(TestTrayIconImage)
#include "tst_TrayIconImage.moc"
