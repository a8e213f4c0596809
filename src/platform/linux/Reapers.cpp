#include "platform/linux/Reapers.h"

#include "platform/linux/PipeHolders.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <sys/wait.h>

namespace Reapers {
namespace {

struct Reaper {
    std::shared_ptr<ChildState> state;
    pid_t pid;
    std::function<void()> afterReaped;
    std::vector<ino_t> pipes;
};

// Kills what is left of the group and reaps the leader, then lets waitForAbandoned() go on.
void finish(Reaper* reaper)
{
    ::kill(-reaper->pid, SIGKILL);
    PipeHolders::kill(reaper->pipes);
    int status = 0;
    while (::waitpid(reaper->pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (reaper->afterReaped)
        reaper->afterReaped();
    const std::shared_ptr<ChildState> state = std::move(reaper->state);
    delete reaper;
    {
        const std::lock_guard lock(state->mutex);
        --state->abandoned;
    }
    state->changed.notify_all();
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

} // namespace

void signalRunning(const ChildState& state, int signal)
{
    for (const pid_t pid : state.running)
        ::kill(-pid, signal);
}

void leave(ChildState& state, pid_t pid)
{
    {
        const std::lock_guard lock(state.mutex);
        std::erase(state.running, pid);
    }
    state.changed.notify_all();
}

void abandonGroup(const std::shared_ptr<ChildState>& state, pid_t pid,
                  std::function<void()> afterReaped, std::vector<ino_t> pipes)
{
    ::kill(-pid, SIGTERM);
    auto* reaper = new Reaper{state, pid, std::move(afterReaped), std::move(pipes)};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    {
        const std::lock_guard lock(state->mutex);
        ++state->abandoned;
    }
    const int failed = pthread_create(&thread, &attributes, &reap, reaper);
    pthread_attr_destroy(&attributes);
    // No thread to wait out the grace period: end the tool now rather than leave a zombie.
    if (failed != 0)
        finish(reaper);
}

} // namespace Reapers
