#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One started child and its pipes, used by the one thread that started it. The child leads
// a process group (or a session) of its own, so that ending it ends its helpers too.
class LaunchedProcess {
public:
    enum class Pipe { input, output, error };
    // What wait() saw; `exited` stays true once the child has ended (it is not reaped yet).
    struct Ready {
        bool input = false;
        bool output = false;
        bool error = false;
        bool exited = false;
        bool failed = false; // waiting itself failed: give up on the pipes
    };

    virtual ~LaunchedProcess() = default;

    virtual bool isOpen(Pipe pipe) const = 0;
    // Waits at most `timeoutMs` (-1: no limit) for an open pipe or the child's exit.
    virtual Ready wait(int timeoutMs) = 0;
    // Appends what the output or error pipe holds now, at most readChunk bytes, so that a tool
    // writing without end cannot grow the buffer within one call; closes the pipe at its end.
    virtual void read(Pipe pipe, QByteArray& into) = 0;
    // Writes what the input pipe takes now and returns how much; closes it on a hard error.
    virtual qsizetype write(QByteArrayView data) = 0;
    virtual void close(Pipe pipe) = 0;
    // Waits for the exit and reaps: the exit code, or the signal number for a killed child.
    virtual int reap() = 0;
    // Gives up on the child: SIGTERM to its group now, SIGKILL after a short grace period to
    // the group and to any other process still holding one of its pipes (a helper that left
    // the group), reaped in the background, where `afterReaped` then runs. Returns at once.
    virtual void abandon(std::function<void()> afterReaped) = 0;
    // For a child that has exited but not been reaped: SIGKILL to what is left of its group
    // and to any other process still holding one of its pipes, whose ends here are closed.
    // The leader stays for reap(), so its group id cannot have been reused.
    virtual void endGroup() = 0;

    // The most that one read() appends.
    static constexpr qsizetype readChunk = 1024 * 1024;
};

// Starts programs without an event loop, from any thread.
class ProcessLauncher {
public:
    struct Options {
        QByteArray program;
        QByteArrayList arguments;                  // after argv[0], which is the program
        std::optional<QByteArrayList> environment; // "NAME=value" entries; nothing: our own
        QByteArray workingDirectory;               // empty: our own
        bool inheritInput = false;                 // stdin is ours instead of a pipe
        bool captureError = true;                  // else stderr goes to the null device
        bool ownSession = false;                   // a session of its own: no controlling terminal
    };

    // The platform's implementation.
    static std::unique_ptr<ProcessLauncher> create();

    virtual ~ProcessLauncher() = default;

    // The started child, or nothing with the reason in `error`. Once endRunning() has begun,
    // nothing starts any more.
    virtual std::unique_ptr<LaunchedProcess> launch(const Options& options, QString& error) = 0;
    // Ends the children still running, for a process about to exit: SIGTERM to each one's
    // group, SIGKILL to those left after the grace period. From then on launch() refuses.
    virtual void endRunning() = 0;
    // Blocks until every abandoned child has been killed and reaped, at most the grace
    // period; for a process about to exit, which would otherwise end the reapers first.
    virtual void waitForAbandoned() = 0;
    // The user's login shell, which tools are looked up and logged in with.
    virtual QString loginShell() const = 0;
};
