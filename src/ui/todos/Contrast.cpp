#include "ui/todos/Contrast.h"

#include "ui/common/Theme.h"

#include <algorithm>

namespace Contrast {

QColor readable(const QColor& color, const QColor& background, double minimum)
{
    // Darker on what is lighter than mid grey (white reads better on it than black).
    const bool darken =
        Theme::contrast(background, Qt::black) > Theme::contrast(background, Qt::white);
    QColor moved = color;
    // Lightness in small steps toward black or white: the hue stays recognisable.
    for (int step = 0; step < 100 && Theme::contrast(moved, background) < minimum; ++step) {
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
