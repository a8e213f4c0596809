#pragma once

#include "ScreenShot.h"
#include "ui/common/Theme.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>

// Contrast measured on what is rendered, not on the colours asked for: the style's shading,
// alpha over a tinted box and anti-aliasing all count.
namespace Contrast {

// Over `area` of the image, the most frequent colour is the background and the pixel that
// stands out most from it is the ink (the middle of a letter's stem, or a box's rim).
inline double inArea(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, Theme::contrast(QColor(background), QColor(it.key())));
    return best;
}

// The contrast over `widget` (grown by `margin` pixels) in a rendering of its whole window.
inline double of(QWidget* widget, int margin = 0)
{
    QWidget* window = widget->window();
    const QImage image = window->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect place(widget->mapTo(window, QPoint()), widget->size());
    const QRectF scaled(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio);
    return inArea(image, scaled.toAlignedRect().adjusted(-margin, -margin, margin, margin));
}

// Runs `check` with the view in the light and in the dark palette, under the style the
// screenshots use; the scheme's name goes with it for the messages.
inline void inLightAndDark(QWidget* view, const std::function<void(const QString&)>& check)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (const auto& [scheme, palette] : {std::pair{QStringLiteral("light"), ScreenShot::light()},
                                          std::pair{QStringLiteral("dark"), ScreenShot::dark()}}) {
        QApplication::setPalette(palette);
        view->setPalette(palette);
        QApplication::processEvents();
        check(scheme);
    }
    QApplication::setPalette(ScreenShot::light());
}

} // namespace Contrast

// Fails the test function when the contrast over `widget` is below `least`.
#define RUK_VERIFY_CONTRAST(widget, least, what, scheme)                                           \
    do {                                                                                           \
        const double measured_ = Contrast::of(widget);                                             \
        QVERIFY2(measured_ >= (least), qPrintable(QStringLiteral("%1 in %2: %3:1, wants %4:1")     \
                                                      .arg(what, scheme)                           \
                                                      .arg(measured_, 0, 'f', 2)                   \
                                                      .arg(least)));                               \
    } while (false)
