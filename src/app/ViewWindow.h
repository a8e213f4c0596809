#pragma once

#include <QWidget>

#include <functional>

class KeyGuard;
class QScreen;

// A window of the app (reminders, onboarding) made once and reused: closing hides it, and
// each showing centres it again on the screen the user works on. Its view is built on first
// show, so a start that never opens the window never pays for it.
class ViewWindow : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;
    // A window of one fixed size: a maximise button would only offer what it cannot do.
    static constexpr Qt::WindowFlags fixedSizeFlags =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

    ViewWindow(const QString& title, const QSize& size, Factory factory, Qt::WindowFlags flags = {},
               QWidget* parent = nullptr);

    QWidget* view() const { return m_view; }
    // Builds the view if needed, centres, shows, raises and focuses the window.
    void present();
    // For a window that comes up on its own: each showing ignores the keys of its first
    // moment, which were typed for another window.
    void guardKeys();
    bool keysGuarded() const;

    static QRect centred(const QSize& size, const QRect& available);
    // The height of the work area of the screen it opens on, less its title bar.
    int availableHeightForContent() const;

signals:
    // The view exists now; the owner connects its signals.
    void viewCreated(QWidget* view);

private:
    static const QScreen* screenInUse();

    Factory m_factory;
    QWidget* m_view = nullptr;
    KeyGuard* m_keyGuard = nullptr;
};
