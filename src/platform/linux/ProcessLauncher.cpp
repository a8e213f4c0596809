/*
 * Starts tools with posix_spawn() and lets the caller feed, read and end them through pipes.
 * launch() opens the pipes, spawns the child as leader of its own group and hands the parent's
 * ends to a LinuxProcess; the caller then works with wait(), read() and write() and finishes with
 * reap() or abandon(). Launcher, processes and reaper threads share one ChildState, whose mutex
 * guards the list of running children and the count of abandoned ones. A child leaves that list
 * before it is reaped, so signals sent from the list cannot hit a reused id.
 */
#include "platform/ProcessLauncher.h"

#include "platform/linux/LoginShell.h"
#include "platform/linux/PipeHolders.h"
#include "platform/linux/Reapers.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Without a pidfd the exit is noticed by polling at this interval.
constexpr int exitPollMs = 5;

// Resetting to -1 marks the descriptor closed for isOpen() and makes a second call harmless;
// closing the old number again could hit a file opened since.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Moves a descriptor above the standard three, so that a process started with one of them
// closed cannot have its pipe overwritten by the child's own dup2 steps.
int aboveStdio(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool open()
    {
        int fds[2];
        // O_CLOEXEC keeps these ends out of children started elsewhere at the same moment, where a
        // stray write end would hold back end of file. The child's dup2 copies lose the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = aboveStdio(fds[0]);
        write = aboveStdio(fds[1]);
        return read >= 0 && write >= 0;
    }
    void close()
    {
        closeFd(read);
        closeFd(write);
    }
};

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int statusOf(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

QString errorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Reads what is available, at most readChunk; false at end of file or on a hard error.
bool drain(int fd, QByteArray& into)
{
    constexpr qsizetype chunk = 64 * 1024;
    // Counts a full chunk per pass however little arrived, which bounds the passes, so one busy
    // pipe cannot keep the caller from the others.
    for (qsizetype taken = 0;; taken += chunk) {
        if (taken >= LaunchedProcess::readChunk)
            return true;
        const qsizetype size = into.size();
        into.resize(size + chunk);
        const ssize_t got = ::read(fd, into.data() + size, chunk);
        // Saved first, because resize() may change errno.
        const int code = errno;
        into.resize(size + (got > 0 ? got : 0));
        if (got > 0 || (got < 0 && code == EINTR))
            continue;
        // Zero bytes is end of file; EAGAIN only means the pipe is empty for now.
        return got < 0 && code == EAGAIN;
    }
}

// Whether the child has ended, without reaping it (see reap()).
bool hasExited(pid_t pid)
{
    // With WNOHANG a child still running also gives 0 but leaves si_pid at zero, so the pid
    // comparison decides.
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Blocks SIGPIPE in this thread while writing to a tool that may have gone, and swallows the
// one that a broken pipe raised, so the caller's process is never killed by it.
class SigPipeGuard {
public:
    // The mask belongs to the thread, so the guard has to be destroyed on the thread that created
    // it.
    SigPipeGuard()
    {
        sigset_t pending;
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigPipeGuard()
    {
        sigset_t pending;
        sigpending(&pending);
        // Takes the signal out before the old mask returns, since unblocking would deliver it. One
        // that was pending beforehand is not ours and stays.
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigPipeGuard(const SigPipeGuard&) = delete;
    SigPipeGuard& operator=(const SigPipeGuard&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
};

// Builds the null-terminated array that posix_spawn() expects; `first` becomes argv[0] and is null
// for an environment. The entries point into the byte arrays, which must outlive the result
// unchanged.
std::vector<char*> pointers(const QByteArrayList& list, const QByteArray* first)
{
    std::vector<char*> result;
    result.reserve(size_t(list.size()) + 2);
    if (first)
        result.push_back(const_cast<char*>(first->constData()));
    for (const QByteArray& item : list)
        result.push_back(const_cast<char*>(item.constData()));
    result.push_back(nullptr);
    return result;
}

// Named apart from LaunchedProcess::Pipe, which the class below sees first.
using PipeEnds = Pipe;

// The pipes to the child, its exit descriptor and its place among the running children.
class LinuxProcess final : public LaunchedProcess {
public:
    LinuxProcess(std::shared_ptr<Reapers::ChildState> state, pid_t pid, PipeEnds input,
                 PipeEnds output, PipeEnds error)
        : m_state(std::move(state))
        , m_pid(pid)
        , m_input(input.write)
        , m_output(output.read)
        , m_error(error.read)
        // A descriptor that becomes readable when the child exits; older kernels have none.
        , m_pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)))
    {
        // The child holds its own copies now; ours would keep the pipes from reaching end of
        // file.
        closeFd(input.read);
        closeFd(output.write);
        closeFd(error.write);
        // Lets drain() stop at EAGAIN and write() return when the pipe is full instead of
        // blocking.
        for (const int fd : {m_input, m_output, m_error}) {
            if (fd >= 0)
                setNonBlocking(fd);
        }
    }
    ~LinuxProcess() override
    {
        closePipes();
        // Only a child neither reaped nor abandoned, which a caller would not leave behind.
        if (m_pid > 0) {
            Reapers::leave(*m_state, m_pid);
            Reapers::abandonGroup(m_state, m_pid, nullptr);
        }
    }
    LinuxProcess(const LinuxProcess&) = delete;
    LinuxProcess& operator=(const LinuxProcess&) = delete;

    bool isOpen(LaunchedProcess::Pipe pipe) const override { return fd(pipe) >= 0; }

    // Can return early with nothing set, after a signal or an exit poll, so an empty result does
    // not mean that the whole timeout has passed.
    Ready wait(int timeoutMs) override
    {
        std::array<pollfd, 4> fds{};
        nfds_t count = 0;
        const auto watch = [&](int fd, short events) {
            if (fd >= 0)
                fds[count++] = pollfd{fd, events, 0};
        };
        watch(m_output, POLLIN);
        watch(m_error, POLLIN);
        watch(m_input, POLLOUT);
        // A pidfd stays readable after the exit, so polling it again would make each later call
        // return at once.
        if (!m_exited)
            watch(m_pidfd, POLLIN);
        // Shortens the wait: 200 becomes 5, an endless -1 becomes 5, and 2 stays 2.
        if (!m_exited && m_pidfd < 0)
            timeoutMs = timeoutMs < 0 ? exitPollMs : std::min(timeoutMs, exitPollMs);

        Ready result;
        const int ready = ::poll(fds.data(), count, timeoutMs);
        if (ready < 0 && errno != EINTR) {
            result.failed = true;
            return result;
        }
        bool exitSignalled = m_pidfd < 0;
        // Any event counts, including hang-up: a tool that closed its output sets `output`, and
        // the following read() finds end of file and closes our end.
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == m_output)
                result.output = true;
            else if (fds[i].fd == m_error)
                result.error = true;
            else if (fds[i].fd == m_input)
                result.input = true;
            else if (fds[i].fd == m_pidfd)
                exitSignalled = true;
        }
        // The child is not reaped here, so its pid and group id stay reserved.
        if (!m_exited && exitSignalled)
            m_exited = hasExited(m_pid);
        result.exited = m_exited;
        return result;
    }

    void read(LaunchedProcess::Pipe pipe, QByteArray& into) override
    {
        int& from = fd(pipe);
        if (from >= 0 && !drain(from, into))
            closeFd(from);
    }

    // Returns how many bytes the pipe took, possibly fewer than given. 0 means try later while
    // isOpen() holds; a broken pipe closes the input.
    qsizetype write(QByteArrayView data) override
    {
        if (m_input < 0)
            return 0;
        const ssize_t sent = ::write(m_input, data.data(), static_cast<size_t>(data.size()));
        const int code = errno;
        if (sent < 0 && code != EAGAIN && code != EINTR)
            closeFd(m_input);
        return sent > 0 ? sent : 0;
    }

    void close(LaunchedProcess::Pipe pipe) override { closeFd(fd(pipe)); }

    // Blocks until the child has ended. It leaves the running list first, because after waitpid()
    // the pid may be reused and endRunning() could signal a stranger. Clearing m_pid keeps the
    // destructor from abandoning it.
    int reap() override
    {
        closeFd(m_pidfd);
        Reapers::leave(*m_state, m_pid);
        int waitStatus = 0;
        while (::waitpid(m_pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return statusOf(waitStatus);
    }

    void abandon(std::function<void()> afterReaped) override
    {
        // Identified before closing, since fstat() needs open descriptors; the reaper uses them to
        // find helpers that left the group.
        std::vector<ino_t> pipes = PipeHolders::inodes({m_input, m_output, m_error});
        closePipes();
        Reapers::leave(*m_state, m_pid);
        Reapers::abandonGroup(m_state, m_pid, std::move(afterReaped), std::move(pipes));
        m_pid = -1;
    }

    // Kills the group and its pipe-holding helpers at once but leaves the child unreaped, so
    // reap() or abandon() is still due.
    void endGroup() override
    {
        const std::vector<ino_t> pipes = PipeHolders::inodes({m_input, m_output, m_error});
        ::kill(-m_pid, SIGKILL);
        PipeHolders::kill(pipes);
        closeFd(m_input);
        closeFd(m_output);
        closeFd(m_error);
    }

private:
    int& fd(LaunchedProcess::Pipe pipe)
    {
        switch (pipe) {
        case LaunchedProcess::Pipe::input:
            return m_input;
        case LaunchedProcess::Pipe::output:
            return m_output;
        case LaunchedProcess::Pipe::error:
            break;
        }
        return m_error;
    }
    int fd(LaunchedProcess::Pipe pipe) const { return const_cast<LinuxProcess*>(this)->fd(pipe); }

    void closePipes()
    {
        closeFd(m_input);
        closeFd(m_output);
        closeFd(m_error);
        closeFd(m_pidfd);
    }

    std::shared_ptr<Reapers::ChildState> m_state;
    pid_t m_pid;
    int m_input;
    int m_output;
    int m_error;
    int m_pidfd;
    bool m_exited = false;
    // A tool that went away must not kill us with SIGPIPE while we write to it.
    SigPipeGuard m_sigPipeGuard;
};

// The child runs the actions in this order: the copies onto 0 to 2 come before everything from 3
// up is closed, because the pipe ends sit there. The folder changes before exec, so a relative
// program path is looked up in the new folder.
posix_spawn_file_actions_t fileActions(const ProcessLauncher::Options& options, const Pipe& input,
                                       const Pipe& output, const Pipe& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.inheritInput)
        posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    if (options.captureError)
        posix_spawn_file_actions_adddup2(&actions, error.write, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Descriptors that other code opened without O_CLOEXEC must not reach the tool either.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!options.workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.constData());
    return actions;
}

// Default signal handling and an empty mask, and a group or session of the child's own.
posix_spawnattr_t spawnAttributes(const ProcessLauncher::Options& options)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Mask and ignored signals survive exec; without the reset, a tool launched from a thread with
    // a live LinuxProcess would start with SIGPIPE blocked.
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Either way the child's pid is also its group id, which the kill(-pid) calls rely on.
    if (options.ownSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    return attributes;
}

class LinuxProcessLauncher final : public ProcessLauncher {
public:
    std::unique_ptr<LaunchedProcess> launch(const Options& options, QString& error) override
    {
        Pipe input;
        Pipe output;
        Pipe errorPipe;
        auto closeAll = qScopeGuard([&] {
            input.close();
            output.close();
            errorPipe.close();
        });
        if ((!options.inheritInput && !input.open()) || !output.open() ||
            (options.captureError && !errorPipe.open())) {
            error = errorText(errno);
            return nullptr;
        }
        posix_spawn_file_actions_t actions = fileActions(options, input, output, errorPipe);
        posix_spawnattr_t attributes = spawnAttributes(options);
        const std::vector<char*> argv = pointers(options.arguments, &options.program);
        const std::vector<char*> envp =
            options.environment ? pointers(*options.environment, nullptr) : std::vector<char*>{};
        pid_t pid = -1;
        // Stays in place when endRunning() has already begun, so launch() then fails with this
        // error's text.
        int spawned = ECANCELED;
        {
            // Checked and registered under one lock, so no child slips past endRunning().
            const std::lock_guard lock(m_state->mutex);
            if (!m_state->ending) {
                spawned = posix_spawn(&pid, options.program.constData(), &actions, &attributes,
                                      argv.data(), options.environment ? envp.data() : environ);
                if (spawned == 0)
                    m_state->running.push_back(pid);
            }
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // posix_spawn() returns its error code instead of setting errno.
        if (spawned != 0) {
            error = errorText(spawned);
            return nullptr;
        }
        closeAll.dismiss();
        return std::make_unique<LinuxProcess>(m_state, pid, input, output, errorPipe);
    }

    // Refuses launches from now on, then gives children killGrace after SIGTERM to leave the list
    // before SIGKILL. The wait releases the mutex, so reap() and abandon() on other threads can
    // take their children out.
    void endRunning() override
    {
        Reapers::ChildState& state = *m_state;
        std::unique_lock lock(state.mutex);
        state.ending = true;
        Reapers::signalRunning(state, SIGTERM);
        if (!state.changed.wait_for(lock, Reapers::killGrace,
                                    [&] { return state.running.empty(); }))
            Reapers::signalRunning(state, SIGKILL);
    }

    // Has no time limit: it ends when each abandoned child has been reaped and its callback has
    // returned.
    void waitForAbandoned() override
    {
        Reapers::ChildState& state = *m_state;
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return state.abandoned == 0; });
    }

    QString loginShell() const override { return LoginShell::path(); }

private:
    // Shared, because processes and detached reaper threads may outlive the launcher.
    std::shared_ptr<Reapers::ChildState> m_state = std::make_shared<Reapers::ChildState>();
};

} // namespace

std::unique_ptr<ProcessLauncher> ProcessLauncher::create()
{
    return std::make_unique<LinuxProcessLauncher>();
}
