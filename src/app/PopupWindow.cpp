#include "app/PopupWindow.h"

#include "core/AppInfo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Room between the panel and the popup, so the icon stays visible above it.
constexpr int gap = 4;

} // namespace

PopupWindow::PopupWindow(Kind kind, QWidget* parent)
    : QWidget(parent, kind == Kind::popup
                          ? Qt::Tool | Qt::FramelessWindowHint
                          // Fixed in size: no maximise button.
                          : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint)
    , m_kind(kind)
{
    setWindowTitle(AppInfo::name());
    setFixedSize(popupSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PopupWindow::setContent(QWidget* content)
{
    m_content = content;
    layout()->addWidget(content);
    if (m_kind == Kind::popup)
        addEdge();
}

void PopupWindow::addEdge()
{
    // Without a compositor there is no shadow: over a light window the popup's own light
    // background would run into it. A line drawn over the content's outermost pixels.
    class Edge final : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    };
    auto* edge = new Edge(this);
    edge->setAttribute(Qt::WA_TransparentForMouseEvents);
    edge->setGeometry(rect());
    edge->raise();
}

void PopupWindow::popUp(const QRect& anchor)
{
    if (m_kind == Kind::popup) {
        const QScreen* screen = QGuiApplication::screenAt(anchor.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            move(placement(anchor, popupSize, screen->geometry(), screen->availableGeometry())
                     .topLeft());
    }
    show();
    raise();
    activateWindow();
}

bool PopupWindow::ownsWindow(const QWindow* window) const
{
    for (; window; window = window->transientParent()) {
        if (window == windowHandle())
            return true;
    }
    return false;
}

bool PopupWindow::justClosed() const
{
    return m_sinceClosed.isValid() && m_sinceClosed.elapsed() < reopenGuardMs;
}

QRect PopupWindow::placement(const QRect& anchor, const QSize& size, const QRect& screen,
                             const QRect& available)
{
    const bool below = anchor.center().y() < screen.center().y();
    QRect result(QPoint(anchor.center().x() - size.width() / 2,
                        below ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height()),
                 size);
    // Keep the whole popup on the work area, the left and top edges winning when it is larger.
    result.moveRight(qMin(result.right(), available.right()));
    result.moveLeft(qMax(result.left(), available.left()));
    result.moveBottom(qMin(result.bottom(), available.bottom()));
    result.moveTop(qMax(result.top(), available.top()));
    return result;
}

void PopupWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_kind == Kind::popup && isVisible() &&
        !isActiveWindow()) {
        // A dialog or menu of the popup's own takes the focus without leaving it. Anything
        // else closes it, a window of the app included (a reminder coming up): no later
        // change of the focus would tell the popup to go.
        if (!ownsWindow(QGuiApplication::focusWindow()))
            hide();
    }
}

void PopupWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_sinceClosed.start();
    emit closed();
}

void PopupWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit shown();
}

void PopupWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_kind == Kind::popup) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
