#pragma once

class QWidget;

// Window-manager requests that Qt has no portable call for. Off X11 only Qt's own are made.
namespace WindowPlacement {

// Above ordinary windows and on every workspace, now and each time the window is shown.
void keepAboveOnAllWorkspaces(QWidget* window);
// Shows the window and gives it the input focus even while another application has it.
void activate(QWidget* window);

} // namespace WindowPlacement
