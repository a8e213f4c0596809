#include "app/TrayIconImage.h"
#include "ui/common/Mark.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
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

// How much of the mark a badge hides: the share of the mark's inked pixels that changed.
double hiddenShare(int pixels, int count)
{
    const QColor ink = TrayIconImage::ink(false);
    const QImage mark = TrayIconImage::image(pixels, 0, ink);
    const QImage badged = TrayIconImage::image(pixels, count, ink);
    int inked = 0;
    int hidden = 0;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
            if (qAlpha(mark.pixel(x, y)) > 128) {
                ++inked;
                hidden += badged.pixel(x, y) != mark.pixel(x, y);
            }
    return double(hidden) / inked;
}

// Font files the process has mapped: the font stack once it has drawn a text.
int mappedFontFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression font(QStringLiteral("\\.(ttf|otf|ttc|pfb|pcf(\\.gz)?)$"),
                                         QRegularExpression::MultilineOption);
    return int(QString::fromLatin1(maps.readAll()).count(font));
}

} // namespace

class TestTrayIconImage : public QObject {
    Q_OBJECT
private slots:
    // First, while nothing in this process has drawn text yet: the icon of an idle app must
    // not pull in the fonts (megabytes of memory) just for its count.
    void badgeDrawsWithoutFonts()
    {
        if (mappedFontFiles() != 0)
            QSKIP("fonts were loaded before the test began");
        for (int pixels : TrayIconImage::sizes)
            for (int count : {7, 42, 1000})
                static_cast<void>(TrayIconImage::image(pixels, count, TrayIconImage::ink(true)));
        static_cast<void>(TrayIconImage::overlayImage(22, 5));
        QCOMPARE(mappedFontFiles(), 0);
    }

    // At the sizes panels use, the badge stays in its corner: the mark, check and all, stays
    // in sight, and the count can still be told apart.
    void badgeLeavesTheMarkInSight_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("most");
        for (int pixels : TrayIconImage::sizes) {
            QTest::addRow("%d px, one digit", pixels) << pixels << 7 << 0.25;
            QTest::addRow("%d px, two digits", pixels) << pixels << 42 << 0.35;
            QTest::addRow("%d px, 99+", pixels) << pixels << 1000 << (pixels < 22 ? 0.5 : 0.35);
        }
    }

    void badgeLeavesTheMarkInSight()
    {
        QFETCH(int, pixels);
        QFETCH(int, count);
        QFETCH(double, most);
        const double hidden = hiddenShare(pixels, count);
        QVERIFY2(hidden <= most,
                 qPrintable(QStringLiteral("%1 % of the mark hidden").arg(qRound(hidden * 100))));
    }

    void everyCountHasItsOwnPicture()
    {
        // Each count up to 99 reads differently, and only past 99 the badge says "99+".
        for (int pixels : {16, 22}) {
            QSet<QByteArray> seen;
            for (int count = 1; count <= 100; ++count) {
                const QImage image = TrayIconImage::image(pixels, count, TrayIconImage::ink(true));
                seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                       image.sizeInBytes()));
            }
            QCOMPARE(seen.size(), 100);
            QCOMPARE(TrayIconImage::image(pixels, 100, Qt::white),
                     TrayIconImage::image(pixels, 12345, Qt::white));
        }
    }

    // The icon that hosts recolour to their panel has the mark's shape and is made only of
    // filled shapes in the one colour a theme replaces (strokes would keep their colour).
    void symbolicIconIsTheMark()
    {
        const QString path = QStringLiteral(
            RUK_SOURCE_DIR "/packaging/icons/hicolor/scalable/apps/ramong-symbolic.svg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        QVERIFY(!svg.contains(QStringLiteral("stroke")));
        static const QRegularExpression fill(QStringLiteral("fill=\"([^\"]*)\""));
        auto fills = fill.globalMatch(svg);
        int shapes = 0;
        while (fills.hasNext()) {
            QCOMPARE(fills.next().captured(1), QStringLiteral("currentColor"));
            ++shapes;
        }
        QCOMPARE(svg.count(QStringLiteral("<path")) + svg.count(QStringLiteral("<circle")), shapes);

        QImageReader reader(path);
        reader.setScaledSize(QSize(96, 96));
        const QImage drawn = reader.read();
        QVERIFY2(!drawn.isNull(), qPrintable(reader.errorString()));
        const QImage mark = Mark::image(96, Qt::black);
        int both = 0;
        int either = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const bool a = qAlpha(drawn.pixel(x, y)) > 128;
                const bool b = qAlpha(mark.pixel(x, y)) > 128;
                both += a && b;
                either += a || b;
            }
        QVERIFY2(both >= either * 0.95,
                 qPrintable(QStringLiteral("%1 of %2").arg(both).arg(either)));
    }

    void inkFollowsThePanel_data()
    {
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<bool>("lightInk");
        QTest::newRow("dark grey top bar") << QColor(0x20, 0x20, 0x20) << true;
        QTest::newRow("black") << QColor(Qt::black) << true;
        QTest::newRow("mid blue") << QColor(0x30, 0x50, 0x90) << true;
        QTest::newRow("light grey") << QColor(0xEE, 0xEE, 0xEE) << false;
        QTest::newRow("white") << QColor(Qt::white) << false;
        QTest::newRow("yellow") << QColor(0xF0, 0xC0, 0x30) << false;
    }

    void inkFollowsThePanel()
    {
        QFETCH(QColor, panel);
        QFETCH(bool, lightInk);
        const QColor ink = TrayIconImage::inkOn(panel);
        QCOMPARE(ink, TrayIconImage::ink(lightInk));
        QVERIFY(TrayIconImage::contrast(ink, panel) >= 4.5);
    }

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
        // With RUK_SCREENSHOT_DIR set: every size and count on a dark and a light panel, in the
        // ink chosen for that panel, then with the rim a pixmap-only host gets in either ink.
        const QString folder = qEnvironmentVariable("RUK_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("RUK_SCREENSHOT_DIR not set");
        using TrayIconImage::Rim;
        struct Line {
            bool darkPanel;
            bool lightInk;
            Rim rim;
        };
        QList<Line> lines;
        for (bool dark : {true, false})
            lines.append({dark, dark, Rim::none});
        for (bool dark : {true, false})
            for (bool lightInk : {true, false})
                lines.append({dark, lightInk, Rim::contrasting});
        QImage sheet(5 * 60, int(lines.size()) * 4 * 56, QImage::Format_ARGB32);
        QPainter painter(&sheet);
        int row = 0;
        for (const Line& line : lines)
            for (int count : {0, 3, 42, 1000}) {
                painter.fillRect(0, row * 56, sheet.width(), 56,
                                 line.darkPanel ? QColor(0x20, 0x20, 0x22)
                                                : QColor(0xEE, 0xEE, 0xEE));
                int x = 4;
                for (int pixels : TrayIconImage::sizes) {
                    painter.drawImage(x, row * 56 + 4,
                                      TrayIconImage::image(pixels, count,
                                                           TrayIconImage::ink(line.lightInk),
                                                           line.rim));
                    x += 60;
                }
                ++row;
            }
        painter.end();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(sheet.save(QDir(folder).filePath(QStringLiteral("tray-icons.png"))));
    }
};

QTEST_MAIN(TestTrayIconImage)
#include "tst_TrayIconImage.moc"
