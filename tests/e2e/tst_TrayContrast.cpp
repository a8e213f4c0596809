#include "RealApp.h"
#include "StandInPanel.h"
#include "ui/common/Mark.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour of the area outside `skip`: the panel's own.
QRgb commonest(const QImage& image, const QRect& area, const QRect& skip)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!skip.contains(x, y))
                ++counts[image.pixel(x, y) | 0xFF000000];
    return std::max_element(counts.cbegin(), counts.cend()).key();
}

// A picture as the bus carries it: ARGB, each pixel in network byte order, not premultiplied.
QImage decode(const DBusImage& image)
{
    QImage result(image.width, image.height, QImage::Format_ARGB32);
    const auto* bytes = reinterpret_cast<const uchar*>(image.pixels.constData());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uchar* p = bytes + 4 * (y * image.width + x);
            result.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
        }
    return result;
}

// The picture as a host shows it on a panel of that colour.
QImage onPanel(const QImage& picture, QRgb panel)
{
    QImage seen(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const double a = qAlpha(p) / 255.0;
            const auto mix = [a](int top, int bottom) {
                return int(std::lround(top * a + bottom * (1 - a)));
            };
            seen.setPixel(x, y,
                          qRgb(mix(qRed(p), qRed(panel)), mix(qGreen(p), qGreen(panel)),
                               mix(qBlue(p), qBlue(panel))));
        }
    return seen;
}

// How much of the mark a person makes out in the picture on a panel of that colour: the
// pixels that stand out from the panel (3:1, as for any graphic that carries meaning) and
// whatever they enclose, as a share of the mark's own pixels. A mark in the panel's own
// colour shows nothing of itself; one traced by a contrasting rim shows its whole shape.
double shownShare(const QImage& picture, QRgb panel)
{
    const QImage mark = Mark::image(picture.width(), Qt::black);
    const int w = picture.width();
    const int h = picture.height();
    const QImage seen = onPanel(picture, panel);
    QList<bool> standsOut(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            standsOut[y * w + x] = contrast(seen.pixel(x, y), panel) >= 3.0;
    // Flood the panel in from the edges through everything that does not stand out.
    QList<bool> open(w * h);
    QList<QPoint> todo;
    for (int x = 0; x < w; ++x)
        todo << QPoint(x, 0) << QPoint(x, h - 1);
    for (int y = 0; y < h; ++y)
        todo << QPoint(0, y) << QPoint(w - 1, y);
    while (!todo.isEmpty()) {
        const QPoint p = todo.takeLast();
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h)
            continue;
        const int i = p.y() * w + p.x();
        if (open[i] || standsOut[i])
            continue;
        open[i] = true;
        todo << p + QPoint(1, 0) << p - QPoint(1, 0) << p + QPoint(0, 1) << p - QPoint(0, 1);
    }
    int drawn = 0;
    int shown = 0;
    for (int i = 0; i < w * h; ++i)
        if (qAlpha(mark.pixel(i % w, i / w)) >= 128) {
            ++drawn;
            shown += open[i] ? 0 : 1;
        }
    return drawn ? double(shown) / drawn : 0;
}

} // namespace

// The real app on a panel of its own display, a dark and a light one, photographed: the
// mark must stand out from the panel it is on, whatever the app's own colours.
class TestTrayContrast : public QObject {
    Q_OBJECT

    QString m_display;

    std::optional<QByteArray> run(const QStringList& command)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        process.setProcessEnvironment(env);
        process.start(command.first(), command.mid(1));
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }

    // The icon window trayer embedded, as x, y, width, height on the screen.
    QRect iconOf(qint64 pid)
    {
        const auto windows = run(
            {u"xdotool"_s, u"search"_s, u"--pid"_s, QString::number(pid), u"--name"_s, u"^Ruk$"_s});
        if (!windows)
            return {};
        for (const QByteArray& window : windows->split('\n')) {
            if (window.isEmpty())
                continue;
            const auto shape = run(
                {u"xdotool"_s, u"getwindowgeometry"_s, u"--shell"_s, QString::fromUtf8(window)});
            if (!shape)
                continue;
            QHash<QByteArray, int> values;
            for (const QByteArray& line : shape->split('\n')) {
                const qsizetype equals = line.indexOf('=');
                if (equals > 0)
                    values.insert(line.left(equals), line.mid(equals + 1).toInt());
            }
            const QRect rect(values.value("X"), values.value("Y"), values.value("WIDTH"),
                             values.value("HEIGHT"));
            if (rect.width() >= 16 && rect.width() <= 64 && rect.top() < 40 && rect.left() > 0)
                return rect;
        }
        return {};
    }

private slots:
    void markStandsOutOnThePanel_data()
    {
        QTest::addColumn<QString>("tint");
        QTest::newRow("dark panel") << u"0x202020"_s;
        QTest::newRow("light panel") << u"0xEEEEEE"_s;
    }

    void markStandsOutOnThePanel()
    {
        QFETCH(QString, tint);
        for (const QString& program : {u"Xvfb"_s, u"trayer"_s, u"xdotool"_s, u"import"_s})
            if (QStandardPaths::findExecutable(program).isEmpty())
                QSKIP(qPrintable(program + u" is not installed"_s));
        // Xvfb picks a free display itself and names it: no race with other servers.
        QProcess xvfb;
        xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"640x200x24"_s,
                               u"-nolisten"_s, u"tcp"_s});
        QVERIFY(xvfb.waitForStarted());
        const auto stopX = qScopeGuard([&] {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 10000);
        m_display = u":"_s + QString::fromUtf8(xvfb.readLine().trimmed());
        // One look at a server that has just started can take seconds on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(run({u"xdpyinfo"_s}).has_value(), 30000);

        // A panel wider than the icon, so its own colour shows beside it.
        QProcess trayer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        trayer.setProcessEnvironment(env);
        trayer.start(u"trayer"_s,
                     {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s,
                      u"--width"_s, u"120"_s, u"--height"_s, u"24"_s, u"--transparent"_s, u"true"_s,
                      u"--alpha"_s, u"0"_s, u"--tint"_s, tint});
        QVERIFY(trayer.waitForStarted());
        const auto stopTrayer = qScopeGuard([&] {
            trayer.terminate();
            trayer.waitForFinished(5000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            run({u"xdotool"_s, u"search"_s, u"--class"_s, u"trayer"_s}).has_value(), 30000);

        // No StatusNotifier host on a bus of the desktop: the panel embeds the icon.
        RealApp app;
        app.environment().insert(u"DISPLAY"_s, m_display);
        app.environment().remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        app.environment().insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        QVERIFY(app.start());
        QRect icon;
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = iconOf(app.pid())).isNull(), 10000);
        // The ink follows the panel once the embedded icon has been painted there.
        const QString shotFile = QDir(app.home()).filePath(u"panel.png"_s);
        QImage shot;
        QRgb panel = 0;
        double ink = 0;
        const auto measure = [&] {
            if (!run({u"import"_s, u"-window"_s, u"root"_s, shotFile}) || !shot.load(shotFile))
                return false;
            panel = commonest(shot, QRect(shot.width() - 118, 2, 116, 20), icon);
            // The mark's ink: the pixels in the icon that differ most from the panel.
            QList<double> ratios;
            for (int y = icon.top(); y <= icon.bottom(); ++y)
                for (int x = icon.left(); x <= icon.right(); ++x)
                    ratios.append(contrast(shot.pixel(x, y), panel));
            std::sort(ratios.begin(), ratios.end());
            ink = ratios.at(ratios.size() * 9 / 10);
            return ink >= 4.5;
        };
        const bool standsOut = QTest::qWaitFor(measure, 5000);
        if (const QString folder = qEnvironmentVariable("RUK_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            const QRect panelArea(shot.width() - 130, 0, 130, 28);
            shot.copy(panelArea)
                .scaled(panelArea.size() * 4)
                .save(QDir(folder).filePath(
                    u"tray-%1.png"_s.arg(QString::fromUtf8(QTest::currentDataTag()))
                        .replace(u' ', u'-')));
        }
        QVERIFY2(standsOut,
                 qPrintable(u"the mark stands out %1:1 from the panel #%2"_s.arg(ink).arg(
                     panel & 0xFFFFFF, 6, 16, QChar(u'0'))));
    }
    // A StatusNotifier host that draws only the item's pictures (it ignores the named
    // symbolic icon) tells the app nothing about its panel: the pictures must show the mark's
    // shape on a dark panel and on a light one alike.
    void pixmapShowsTheMarkOnAnyPanel()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (scripts/with-desktop.sh)");
        StandInPanel host;
        if (const QString missing = host.start(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        RealApp app;
        app.environment().insert(u"DBUS_SESSION_BUS_ADDRESS"_s, host.address());
        app.environment().insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // No open to-do: no badge covers part of the mark.
        QVERIFY(app.start());
        const QString service = host.registeredItem();
        QVERIFY(!service.isEmpty());

        QDBusConnection bus = QDBusConnection::connectToBus(host.address(), u"host"_s);
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, u"/StatusNotifierItem"_s, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        get << u"org.kde.StatusNotifierItem"_s << u"IconPixmap"_s;
        const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const auto images = qdbus_cast<DBusImageList>(
            qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant());
        QVERIFY(!images.isEmpty());

        const QList<std::pair<QString, QRgb>> panels{{u"dark"_s, qRgb(0x20, 0x20, 0x20)},
                                                     {u"black"_s, qRgb(0, 0, 0)},
                                                     {u"grey"_s, qRgb(0x6E, 0x6E, 0x6E)},
                                                     {u"light"_s, qRgb(0xEE, 0xEE, 0xEE)},
                                                     {u"white"_s, qRgb(0xFF, 0xFF, 0xFF)}};
        const QString folder = qEnvironmentVariable("RUK_SCREENSHOT_DIR");
        for (const DBusImage& image : images) {
            const QImage picture = decode(image);
            for (const auto& [name, panel] : panels) {
                const double share = shownShare(picture, panel);
                if (!folder.isEmpty()) {
                    QDir().mkpath(folder);
                    onPanel(picture, panel)
                        .scaled(picture.size() * 8)
                        .save(QDir(folder).filePath(
                            u"tray-pixmap-%1-%2px.png"_s.arg(name).arg(image.width)));
                }
                QVERIFY2(share >= 0.8, qPrintable(u"%1 px on the %2 panel: %3 % of the mark shows"_s
                                                      .arg(image.width)
                                                      .arg(name)
                                                      .arg(share * 100, 0, 'f', 0)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTrayContrast)
#include "tst_TrayContrast.moc"
