#pragma once

#include <QIcon>
#include <QObject>

// Gives the app's icon to each window the window manager frames (title bars, the task
// switcher) as it first shows. Set application-wide instead, the icon would be drawn at every
// size for the tray's own icon window at start, which never shows it.
class WindowIcons : public QObject {
    Q_OBJECT
public:
    explicit WindowIcons(QObject* parent = nullptr);

    // Whether a window with these flags is one that shows an icon.
    static bool showsIcon(Qt::WindowFlags flags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Made at the first window: loading the picture's engine is itself a cost of the start.
    QIcon m_icon;
};
