#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>

#include <functional>
#include <optional>

// Starts a bus daemon of the test's own in `daemon`. Its address, empty when it printed
// none; nothing when no daemon could be started on this machine. Its socket lies in the
// test's temporary folder: the session default, /tmp, keeps one for every daemon killed.
inline std::optional<QByteArray> startPrivateBus(QProcess& daemon)
{
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                  QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
    if (!daemon.waitForStarted(5000))
        return std::nullopt;
    const QDeadlineTimer deadline(5000);
    while (!daemon.canReadLine() && !deadline.hasExpired())
        daemon.waitForReadyRead(100);
    return daemon.readLine().trimmed();
}

// A match rule may still be on its way to the daemon: sends until the spy hears something.
inline bool sendUntilHeard(const std::function<void()>& send, QSignalSpy& spy)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        send();
        if (spy.wait(100))
            return true;
    }
    return false;
}
