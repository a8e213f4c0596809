#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <memory>

// One system-wide shortcut, Ctrl+Alt+P, held for the object's lifetime.
class HotKey : public QObject {
    Q_OBJECT
public:
    // Every layer grabs this one chord, and the popup names it.
    static constexpr QKeyCombination chord{Qt::ControlModifier | Qt::AltModifier, Qt::Key_P};

    // Through the first layer the session offers: an X11 key grab, KDE's global accelerator
    // service, the desktop portal's global shortcuts (under Wayland the two services come
    // first, since the grab hears only X windows there); otherwise an object that never fires.
    // A shortcut that another program already owns is no error: it simply never fires.
    // The returned pointer owns the object: a `parent` must outlive it.
    static std::unique_ptr<HotKey> create(QObject* parent = nullptr);

    // The desktop's own spelling of the shortcut, for showing it to the user.
    QString nativeText() const;
    // What the shortcut does, for desktops that list it in their own shortcut settings.
    static QString actionDescription();

signals:
    // Delivered later on the main thread, never from inside the event that reported it.
    void pressed();

protected:
    explicit HotKey(QObject* parent)
        : QObject(parent)
    {
    }
};
