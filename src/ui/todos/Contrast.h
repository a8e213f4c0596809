#pragma once

#include <QColor>

// Text that must stay legible on its background (measured with Theme::contrast): a colour
// moved just far enough to reach a ratio.
namespace Contrast {

// `color` when it reads on `background` with at least `minimum`; otherwise the same hue made
// darker on a light background or lighter on a dark one, as little as needed.
QColor readable(const QColor& color, const QColor& background, double minimum = 4.5);

// `over` with its alpha laid on the opaque `under`.
QColor composed(const QColor& over, const QColor& under);

} // namespace Contrast
