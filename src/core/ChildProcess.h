#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Starts a program with posix_spawn and drains its pipes with a poll loop in the calling
// thread, so it works without an event loop and on any thread. Every child leads a process
// group of its own, so that ending it ends the helpers it started too.
namespace ChildProcess {

struct Options {
    QByteArray program;
    QByteArrayList arguments;                  // after argv[0], which is the program
    std::optional<QByteArrayList> environment; // "NAME=value" entries; nothing: our own
    QByteArray workingDirectory;               // empty: our own
    QByteArray input;                          // written to a stdin pipe, which is then closed
    bool inheritInput = false;                 // stdin is ours instead of a pipe
    bool captureError = true;                  // else stderr goes to the null device
    bool ownSession = false;                   // a session of its own: no controlling terminal
    bool untilExit = false; // done when the child exits, even if a descendant holds the pipes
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
// SIGTERM to each one's group, SIGKILL to those left after the grace period.
// Their run() calls return as they would for a child killed by anybody else.
void endRunning();

// Blocks until every timed-out child has been killed and reaped, at most the grace period;
// for a process about to exit, which would otherwise end the reapers before their SIGKILL.
void waitForAbandoned();

} // namespace ChildProcess
