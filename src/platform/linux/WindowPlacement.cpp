#include "WindowPlacement.h"

#include <QWidget>

namespace WindowPlacement {

void keepAboveOnAllWorkspaces(QWidget* window)
{
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
}

void activate(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowPlacement
