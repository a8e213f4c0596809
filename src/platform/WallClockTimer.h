#pragma once

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

// A one-shot timer for a moment on the wall clock. Unlike QTimer, which counts monotonic
// time, it fires at the armed moment even when the machine slept through it.
class WallClockTimer : public QObject {
    Q_OBJECT
public:
    // The platform's implementation.
    static std::unique_ptr<WallClockTimer> create();

    // Replaces any earlier moment; a moment already past fires at once.
    virtual void arm(const QDateTime& at) = 0;
    virtual void stop() = 0;
    // The moment it is armed for; absent once it has fired or was stopped.
    virtual std::optional<QDateTime> armedFor() const = 0;

signals:
    void timeout();

protected:
    WallClockTimer() = default;
};
