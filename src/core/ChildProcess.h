#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Starts a program with posix_spawn and drains its pipes with a poll loop in the calling
// thread, so it works without an event loop and on any thread.
namespace ChildProcess {

struct Options {
    QByteArray program;
    QByteArrayList arguments;                  // after argv[0], which is the program
    std::optional<QByteArrayList> environment; // "NAME=value" entries; nothing: our own
    QByteArray workingDirectory;               // empty: our own
    QByteArray input;                          // written to a stdin pipe, which is then closed
    bool inheritInput = false;                 // stdin is ours instead of a pipe
    bool captureError = true;                  // else stderr goes to the null device
    bool ownProcessGroup = true;               // so a time-out can end the tool's helpers too
    bool ownSession = false; // also no controlling terminal (implies a group of its own)
    bool untilExit = false;  // done when the child exits, even if a descendant holds the pipes
    // Runs on a background thread once a timed-out child has been reaped.
    std::function<void()> afterTimeout;
};

struct Result {
    enum class Kind { finished, launchFailed, timedOut };
    Kind kind = Kind::launchFailed;
    int exitStatus = 0; // the exit code, or the signal number for a killed child
    QByteArray output;
    QByteArray error;
    QString launchError;
};

using Deadline = std::chrono::steady_clock::time_point;

// On a time-out the child's group gets SIGTERM at once and SIGKILL after a short grace
// period; the reaping happens in the background and the call returns at once.
Result run(const Options& options, std::optional<Deadline> deadline);

// Ends the children whose run() is still waiting for them, for a process about to exit:
// SIGTERM to each (its group when it has one), SIGKILL to those left after the grace period.
// Their run() calls return as they would for a child killed by anybody else.
void endRunning();

// Blocks until every timed-out child has been killed and reaped, at most the grace period;
// for a process about to exit, which would otherwise end the reapers before their SIGKILL.
void waitForAbandoned();

} // namespace ChildProcess
