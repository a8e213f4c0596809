#include "platform/linux/XEmbedTray.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

XEmbedTray::XEmbedTray(QMenu* menu, QObject* parent)
    : Tray(parent)
{
    m_icon.setContextMenu(menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    emit activated();
            });
}

void XEmbedTray::setIcon(const QIcon& icon)
{
    m_icon.setIcon(icon);
}

void XEmbedTray::setToolTip(const QString& text)
{
    m_icon.setToolTip(text);
}

void XEmbedTray::show()
{
    m_icon.show();
    watchIconWindow();
}

QRect XEmbedTray::iconGeometry() const
{
    return m_icon.geometry();
}

// Qt draws the icon in a window of its own that the panel embeds; each time it is painted
// (embedded, exposed by a panel that redrew itself, given a new picture) the panel around
// it is looked at again.
void XEmbedTray::watchIconWindow()
{
    if (m_iconWindow)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(), [](const QWidget* window) {
        return window->objectName() == QLatin1String("QSystemTrayIconSys");
    });
    if (found == windows.cend())
        return;
    m_iconWindow = *found;
    m_iconWindow->installEventFilter(this);
}

bool XEmbedTray::eventFilter(QObject* watched, QEvent* event)
{
    // Looked at once the painting has reached the screen, which is after this event.
    if (watched == m_iconWindow && event->type() == QEvent::Paint && !m_samplePending) {
        m_samplePending = true;
        QTimer::singleShot(0, this, &XEmbedTray::samplePanel);
    }
    return Tray::eventFilter(watched, event);
}

// The mark is a ring inscribed in its square and the badge sits bottom right, so the other
// three corners of the icon's window show the panel through. What is on screen there is what
// the person sees behind the mark, whatever the panel's theme, tint or transparency.
void XEmbedTray::samplePanel()
{
    m_samplePending = false;
    const QRect icon = iconGeometry();
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (icon.width() < 8 || icon.height() < 8 || !screen)
        return;
    const QImage shot =
        screen
            ->grabWindow(0, icon.x() - screen->geometry().x(), icon.y() - screen->geometry().y(),
                         icon.width(), icon.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    if (shot.width() < 8 || shot.height() < 8)
        return;
    const int w = shot.width();
    const int h = shot.height();
    QList<QRgb> corners;
    for (const QPoint origin : {QPoint(0, 0), QPoint(w - 2, 0), QPoint(0, h - 2)})
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                corners.append(shot.pixel(origin + QPoint(dx, dy)));
    // The median by lightness: another icon's edge in one corner does not move it.
    std::sort(corners.begin(), corners.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
    const QColor panel = QColor::fromRgb(corners.at(corners.size() / 2));
    if (m_panel == panel)
        return;
    m_panel = panel;
    emit panelChanged();
}
