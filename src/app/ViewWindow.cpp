/*
 * Each present() picks the pointer's screen, centres the frame there, starts the key guard if
 * guardKeys() made one, and only then shows the window. The first call also builds the view.
 * availableHeightForContent() picks its screen the same way, so content can be sized beforehand.
 */
#include "app/ViewWindow.h"

#include "app/KeyGuard.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

ViewWindow::ViewWindow(const QString& title, const QSize& size, Factory factory,
                       Qt::WindowFlags flags, QWidget* parent)
    : QWidget(parent, Qt::Window | flags)
    , m_factory(std::move(factory))
{
    setWindowTitle(title);
    resize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ViewWindow::present()
{
    if (!m_view) {
        m_view = m_factory(this);
        layout()->addWidget(m_view);
        // Sent once, before the first show, so a listener must be connected before the first
        // present().
        emit viewCreated(m_view);
    }
    if (const QScreen* screen = screenInUse())
        move(centred(frameGeometry().size(), screen->availableGeometry()).topLeft());
    if (m_keyGuard)
        m_keyGuard->start();
    show();
    raise();
    activateWindow();
}

void ViewWindow::guardKeys()
{
    if (!m_keyGuard)
        m_keyGuard = new KeyGuard(this);
}

bool ViewWindow::keysGuarded() const
{
    return m_keyGuard && m_keyGuard->guarding();
}

const QScreen* ViewWindow::screenInUse()
{
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

int ViewWindow::availableHeightForContent() const
{
    const QScreen* screen = screenInUse();
    if (!screen)
        return QWIDGETSIZE_MAX;
    // Before its first showing the frame is not known yet: a usual title bar's height.
    const int frame = frameGeometry().height() - height();
    constexpr int usualTitleBar = 32;
    // A work area 1040 pixels high leaves 1008 while the frame is unknown.
    return screen->availableGeometry().height() - (frame > 0 ? frame : usualTitleBar);
}

QRect ViewWindow::centred(const QSize& size, const QRect& available)
{
    QRect result(QPoint(), size);
    result.moveCenter(available.center());
    // A window larger than the area keeps its top-left corner in view: 800 high in an area of 600
    // from 0 centres at -100, then moves to 0 and overflows below.
    result.moveTop(qMax(result.top(), available.top()));
    result.moveLeft(qMax(result.left(), available.left()));
    return result;
}
