#pragma once

class QWidget;

// Window-manager requests that Qt has no portable call for. Off X11 only Qt's own are made.
namespace WindowPlacement {

// Above ordinary windows and on every workspace, now and each time the window is shown.
void keepAboveOnAllWorkspaces(QWidget* window);
// Shows the window and gives it the input focus even while another application has it.
void activate(QWidget* window);
// Sends the requests Qt holds for the display now rather than at the event loop's next round,
// without handling any event (QGuiApplication::sync would), so a tray embeds the icon while
// the app is still busy.
void flush();

} // namespace WindowPlacement
