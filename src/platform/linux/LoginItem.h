#pragma once

#include <QString>

// Starting at login through the desktop's XDG autostart file for the application.
class LoginItem {
public:
    // The autostart folder below `configHome`; empty means the user's ($XDG_CONFIG_HOME,
    // by default ~/.config). `name` is what session settings list the entry as; empty means
    // the application's display name.
    explicit LoginItem(QString configHome = {}, QString name = {});

    // What the file says now, whoever wrote it: it exists and is not marked hidden.
    bool enabled() const;
    // Writes or removes the file; false when that failed, and the file is then unchanged.
    bool setEnabled(bool on);
    QString path() const;

private:
    QString m_path;
    QString m_name;
};
