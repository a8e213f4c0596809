#pragma once

#include "ProcessLauncher.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Runs a program to its end and collects what it wrote, draining its pipes in the calling
// thread, so it works without an event loop and on any thread. The launcher starts it, each
// child in a process group of its own, so that ending it ends the helpers it started too.
namespace ChildProcess {

struct Options : ProcessLauncher::Options {
    QByteArray input;       // written to a stdin pipe, which is then closed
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
Result run(ProcessLauncher& launcher, const Options& options, std::optional<Deadline> deadline);

} // namespace ChildProcess
