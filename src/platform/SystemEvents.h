#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Where the time zone is read from, when not the system's own; tests point it at a folder of
// their own.
struct ZoneSources {
    // The folder holding the zone files, watched only while the first of them is missing, to
    // see it appear.
    QString folder;
    QStringList files;
    // Also listen to the session manager and the time daemon on the system bus.
    bool systemBus = true;
};

// The machine woke from sleep, the clock was set, or the time zone changed.
// Sources that are missing (no system bus in a container) are skipped silently.
class SystemEvents : public QObject {
    Q_OBJECT
public:
    // The platform's implementation, listening from the moment it exists: to the system's own
    // zone files and bus, or to `zone`.
    static std::unique_ptr<SystemEvents> create();
    static std::unique_ptr<SystemEvents> create(const ZoneSources& zone);

signals:
    void woke();
    void clockChanged();
    // Emitted after the C library has re-read the zone, so local times use the new one.
    void timeZoneChanged();

protected:
    SystemEvents() = default;
};
