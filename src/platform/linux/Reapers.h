#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/types.h>

// The children of one launcher: which run, and the threads that reap those given up on.
namespace Reapers {

// How long a child asked to end may take before it is killed.
inline constexpr std::chrono::milliseconds killGrace{1000};

// What every child of one launcher shares with its reapers, which may outlive the launcher.
// Running children leave before they are reaped, so signalling an entry under the lock never
// reaches a reused process id.
struct ChildState {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<pid_t> running;
    bool ending = false; // endRunning() has begun: nothing starts any more
    int abandoned = 0;   // timed-out children still in their grace period
};

// Sends the signal to every running child's group; with the lock held.
void signalRunning(const ChildState& state, int signal);
// The child is no longer running: it is about to be reaped or abandoned.
void leave(ChildState& state, pid_t pid);
// SIGTERM to the child's group now; after killGrace, on a thread of its own, SIGKILL to the
// group and to whatever else holds one of `pipes`, then the child is reaped and `afterReaped`
// runs. The child must have left `state` already.
void abandonGroup(const std::shared_ptr<ChildState>& state, pid_t pid,
                  std::function<void()> afterReaped, std::vector<ino_t> pipes = {});

} // namespace Reapers
