#include "ui/todos/Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readable(const QColor& color, const QColor& background, double minimum)
{
    const bool darken = luminance(background) > 0.18;
    QColor moved = color;
    // Lightness in small steps toward black or white: the hue stays recognisable.
    for (int step = 0; step < 100 && ratio(moved, background) < minimum; ++step) {
        const float lightness =
            std::clamp(moved.lightnessF() + (darken ? -0.01f : 0.01f), 0.f, 1.f);
        moved = QColor::fromHslF(std::max(color.hslHueF(), 0.f), color.hslSaturationF(), lightness,
                                 color.alphaF());
    }
    return moved;
}

QColor composed(const QColor& over, const QColor& under)
{
    const float a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a),
                            over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

} // namespace Contrast
