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

// One size; no badge for 0, "99+" above 99.
QImage image(int pixels, int openCount, const QColor& ink);
// Every size, each painted when first asked for.
QIcon icon(int openCount, const QColor& ink);

} // namespace TrayIconImage
