#pragma once

#include "platform/ProcessLauncher.h"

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
    // Kept of each of stdout and stderr; a child that writes more is ended, as on a time-out,
    // and the run gives tooMuchOutput.
    qsizetype maxOutput = 1024 * 1024;
    // Once the child has exited, how long a helper it left may still hold the pipes open.
    // Then (and in any case once the pipes are closed) the run ends with what was read, and
    // what is left of the child's group is ended. Not for untilExit, which leaves it.
    std::chrono::milliseconds exitGrace{1000};
    // Runs on a background thread once a timed-out child has been reaped.
    std::function<void()> afterTimeout;
};

struct Result {
    enum class Kind { finished, launchFailed, timedOut, tooMuchOutput };
    Kind kind = Kind::launchFailed;
    int exitStatus = 0; // the exit code, or the signal number for a killed child
    QByteArray output;
    QByteArray error;
    QString launchError;
};

using Deadline = std::chrono::steady_clock::time_point;

// On a time-out or too much output the child's group gets SIGTERM at once and SIGKILL after a
// short grace period; the reaping happens in the background and the call returns at once.
Result run(ProcessLauncher& launcher, const Options& options, std::optional<Deadline> deadline);

} // namespace ChildProcess
