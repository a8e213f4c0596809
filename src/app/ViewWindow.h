#pragma once

#include <QWidget>

#include <functional>

// A window of the app (reminders, onboarding) made once and reused: closing hides it, and
// each showing centres it again on the screen the user works on. Its view is built on first
// show, so a start that never opens the window never pays for it.
class ViewWindow : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    ViewWindow(const QString& title, const QSize& size, Factory factory, Qt::WindowFlags flags = {},
               QWidget* parent = nullptr);

    QWidget* view() const { return m_view; }
    // Builds the view if needed, centres, shows, raises and focuses the window.
    void present();

    static QRect centred(const QSize& size, const QRect& available);

signals:
    // The view exists now; the owner connects its signals.
    void viewCreated(QWidget* view);

private:
    Factory m_factory;
    QWidget* m_view = nullptr;
};
