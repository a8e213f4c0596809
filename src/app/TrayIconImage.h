#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>

// The tray icon: the mark in the panel's ink colour with the number of open to-dos as a
// badge. Trays pick whichever size fits their panel, and a scaled 16-pixel badge is
// unreadable at 48, so every size is painted for itself.
namespace TrayIconImage {

inline const QList<int> sizes{16, 22, 24, 32, 48};

// The mark colour that stands out on a panel of that darkness.
QColor ink(bool darkPanel);
// Of those two, the one with the better contrast on this panel colour.
QColor inkOn(const QColor& panel);
// The contrast ratio of two opaque colours (1 to 21), as the accessibility guidelines count it.
double contrast(const QColor& a, const QColor& b);

// Whether the picture carries a rim of the other ink around everything it draws: for a host
// that shows the picture on a panel whose colour the app cannot know, so that the mark's
// outline stands out whatever that colour is.
enum class Rim { none, contrasting };

// One size; no badge for 0, "99+" above 99.
QImage image(int pixels, int openCount, const QColor& ink, Rim rim = Rim::none);
// The badge alone on a transparent square of one size.
QImage overlayImage(int pixels, int openCount);
// Every size, each painted when first asked for.
QIcon icon(int openCount, const QColor& ink, Rim rim = Rim::none);
// The badge alone, filling the square, for hosts that lay it over a mark of their own; a null
// icon for 0.
QIcon overlay(int openCount);

} // namespace TrayIconImage
