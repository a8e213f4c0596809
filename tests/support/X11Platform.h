#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

// Call before the application object exists: the X platform whenever a display answers,
// so tests of X behaviour run on the throw-away desktop; otherwise CTest's offscreen one,
// and those tests skip.
inline void preferX11Platform()
{
    xcb_connection_t* display = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(display))
        qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
    xcb_disconnect(display);
}
