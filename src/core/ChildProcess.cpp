#include "ChildProcess.h"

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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ChildProcess {
namespace {

constexpr std::chrono::milliseconds killGrace{1000};
// Without a pidfd the exit is noticed by polling at this interval.
constexpr int exitPollMs = 5;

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

// Reads what is available; false at end of file or on a hard error.
bool drain(int fd, QByteArray& into)
{
    constexpr qsizetype chunk = 64 * 1024;
    for (;;) {
        const qsizetype size = into.size();
        into.resize(size + chunk);
        const ssize_t got = ::read(fd, into.data() + size, chunk);
        const int code = errno;
        into.resize(size + (got > 0 ? got : 0));
        if (got > 0 || (got < 0 && code == EINTR))
            continue;
        return got < 0 && code == EAGAIN;
    }
}

// Timed-out children still in their grace period. Never destroyed, since a reaper may still
// run while the process exits.
struct Abandoned {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

Abandoned& abandoned()
{
    static Abandoned* instance = new Abandoned;
    return *instance;
}

// Children whose run() is still waiting for them. An entry leaves before its child is reaped,
// so signalling an entry under the lock never reaches a reused process id.
struct Running {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<pid_t> children;
};

Running& running()
{
    static Running* instance = new Running;
    return *instance;
}

void signalRunning(int signal)
{
    for (const pid_t pid : running().children)
        ::kill(-pid, signal);
}

class RunningEntry {
public:
    explicit RunningEntry(pid_t pid)
        : m_pid(pid)
    {
        const std::lock_guard lock(running().mutex);
        running().children.push_back(pid);
    }
    ~RunningEntry() { leave(); }
    RunningEntry(const RunningEntry&) = delete;
    RunningEntry& operator=(const RunningEntry&) = delete;

    void leave()
    {
        if (m_pid < 0)
            return;
        Running& all = running();
        {
            const std::lock_guard lock(all.mutex);
            std::erase(all.children, m_pid);
        }
        all.changed.notify_all();
        m_pid = -1;
    }

private:
    pid_t m_pid;
};

struct Reaper {
    pid_t pid;
    std::function<void()> afterTimeout;
};

// Kills what is left of the group and reaps the leader, then lets waitForAbandoned() go on.
void finish(Reaper* reaper)
{
    ::kill(-reaper->pid, SIGKILL);
    int status = 0;
    while (::waitpid(reaper->pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (reaper->afterTimeout)
        reaper->afterTimeout();
    delete reaper;
    Abandoned& pending = abandoned();
    {
        const std::lock_guard lock(pending.mutex);
        --pending.count;
    }
    pending.changed.notify_all();
}

// Gives the group its grace period, then finishes it. The leader stays unreaped until after
// the SIGKILL, so its group id cannot have been reused meanwhile.
void* reap(void* argument)
{
    timespec grace{0, 0};
    grace.tv_sec = killGrace.count() / 1000;
    grace.tv_nsec = (killGrace.count() % 1000) * 1'000'000;
    while (::nanosleep(&grace, &grace) < 0 && errno == EINTR) {
    }
    finish(static_cast<Reaper*>(argument));
    return nullptr;
}

void abandon(pid_t pid, const Options& options)
{
    ::kill(-pid, SIGTERM);
    auto* reaper = new Reaper{pid, options.afterTimeout};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    {
        Abandoned& pending = abandoned();
        const std::lock_guard lock(pending.mutex);
        ++pending.count;
    }
    const int failed = pthread_create(&thread, &attributes, &reap, reaper);
    pthread_attr_destroy(&attributes);
    // No thread to wait out the grace period: end the tool now rather than leave a zombie.
    if (failed != 0)
        finish(reaper);
}

// Whether the child has ended, without reaping it (see reap()).
bool hasExited(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Blocks SIGPIPE in this thread while writing to a tool that may have gone, and swallows the
// one that a broken pipe raised, so the caller's process is never killed by it.
class SigPipeGuard {
public:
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

} // namespace

void endRunning()
{
    Running& all = running();
    std::unique_lock lock(all.mutex);
    signalRunning(SIGTERM);
    if (!all.changed.wait_for(lock, killGrace, [&] { return all.children.empty(); }))
        signalRunning(SIGKILL);
}

void waitForAbandoned()
{
    Abandoned& pending = abandoned();
    std::unique_lock lock(pending.mutex);
    pending.changed.wait(lock, [&] { return pending.count == 0; });
}

Result run(const Options& options, std::optional<Deadline> deadline)
{
    Result result;
    Pipe input;
    Pipe output;
    Pipe error;
    auto closeAll = qScopeGuard([&] {
        input.close();
        output.close();
        error.close();
    });
    if ((!options.inheritInput && !input.open()) || !output.open() ||
        (options.captureError && !error.open())) {
        result.launchError = errorText(errno);
        return result;
    }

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

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);

    const std::vector<char*> argv = pointers(options.arguments, &options.program);
    const std::vector<char*> envp =
        options.environment ? pointers(*options.environment, nullptr) : std::vector<char*>{};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, options.program.constData(), &actions, &attributes,
                                    argv.data(), options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        result.launchError = errorText(spawned);
        return result;
    }

    RunningEntry entry(pid);
    // The child holds its own copies now; ours would keep the pipes from reaching end of file.
    closeFd(input.read);
    closeFd(output.write);
    closeFd(error.write);
    // A descriptor that becomes readable when the child exits; older kernels have none.
    int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    qsizetype written = 0;
    if (input.write >= 0) {
        setNonBlocking(input.write);
        if (options.input.isEmpty())
            closeFd(input.write);
    }
    setNonBlocking(output.read);
    if (error.read >= 0)
        setNonBlocking(error.read);

    SigPipeGuard sigPipeGuard;
    bool exited = false;
    for (;;) {
        if (options.untilExit && exited) {
            drain(output.read, result.output);
            if (error.read >= 0)
                drain(error.read, result.error);
            break;
        }
        if (exited && output.read < 0 && error.read < 0)
            break;

        std::array<pollfd, 4> fds{};
        nfds_t count = 0;
        const auto watch = [&](int fd, short events) {
            if (fd >= 0)
                fds[count++] = pollfd{fd, events, 0};
        };
        watch(output.read, POLLIN);
        watch(error.read, POLLIN);
        watch(input.write, POLLOUT);
        if (!exited)
            watch(pidfd, POLLIN);

        int waitMs = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                input.close();
                output.close();
                error.close();
                closeFd(pidfd);
                entry.leave();
                abandon(pid, options);
                result.kind = Result::Kind::timedOut;
                return result;
            }
            waitMs = int(std::min<long long>(left.count(), 60'000));
        }
        if (!exited && pidfd < 0)
            waitMs = waitMs < 0 ? exitPollMs : std::min(waitMs, exitPollMs);

        const int ready = ::poll(fds.data(), count, waitMs);
        if (ready < 0 && errno != EINTR)
            break;
        bool exitSignalled = pidfd < 0;
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            const pollfd& entry = fds[i];
            if (entry.revents == 0)
                continue;
            if (entry.fd == output.read) {
                if (!drain(output.read, result.output))
                    closeFd(output.read);
            } else if (entry.fd == error.read) {
                if (!drain(error.read, result.error))
                    closeFd(error.read);
            } else if (entry.fd == input.write) {
                const ssize_t sent = ::write(input.write, options.input.constData() + written,
                                             size_t(options.input.size() - written));
                const int code = errno;
                if (sent > 0)
                    written += sent;
                if ((sent < 0 && code != EAGAIN && code != EINTR) ||
                    written == options.input.size())
                    closeFd(input.write);
            } else if (entry.fd == pidfd) {
                exitSignalled = true;
            }
        }
        if (!exited && exitSignalled)
            exited = hasExited(pid);
    }

    closeFd(pidfd);
    entry.leave();
    int waitStatus = 0;
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    result.kind = Result::Kind::finished;
    result.exitStatus = statusOf(waitStatus);
    return result;
}

} // namespace ChildProcess
