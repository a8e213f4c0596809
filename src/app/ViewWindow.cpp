#include "app/ViewWindow.h"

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
        emit viewCreated(m_view);
    }
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(centred(frameGeometry().size(), screen->availableGeometry()).topLeft());
    show();
    raise();
    activateWindow();
}

QRect ViewWindow::centred(const QSize& size, const QRect& available)
{
    QRect result(QPoint(), size);
    result.moveCenter(available.center());
    result.moveTop(qMax(result.top(), available.top()));
    result.moveLeft(qMax(result.left(), available.left()));
    return result;
}
