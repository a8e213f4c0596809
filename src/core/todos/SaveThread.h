#pragma once

#include "core/todos/TodoFile.h"
#include "core/todos/TodoFileLock.h"

#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A thread of its own for the to-do file's writes, one at a time: a save's encoding, write and
// flushes to the disk take milliseconds that a click must not wait for. Between writes it
// waits without a time-out, so an idle app never wakes for it.
class SaveThread {
public:
    // `done` runs on the thread after each write, to tell the owner's thread.
    explicit SaveThread(std::function<void()> done);
    // Lets a write under way end first: a change already asked for still reaches the disk.
    ~SaveThread();

    struct Outcome {
        TodoFile::Written written;
        // Nothing was written: another writer holds todos.lock (why, for a person)...
        std::optional<QString> heldBy;
        // ...or the file changed since the owner last read it, which must be merged first.
        bool changedOutside = false;
    };
    // Writes `job` while holding `lock`, which is let go after the rename; without one the
    // thread takes it (creating the lock file waits for the disk too), and writes only while
    // the file is as the job found it. Only when idle.
    void start(TodoFile::Write job, std::unique_ptr<TodoFileLock> lock);
    bool busy() const;
    // The outcome of the last write started, waiting for it; nothing when already taken.
    std::optional<Outcome> take();

private:
    void run();

    std::function<void()> m_done;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<TodoFile::Write> m_job;
    std::unique_ptr<TodoFileLock> m_lock;
    std::optional<Outcome> m_outcome;
    bool m_busy = false;
    bool m_stop = false;
    std::unique_ptr<QThread> m_thread;
};
