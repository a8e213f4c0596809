// Another writer of a data folder's to-do file (the app's save, the sync helper, the command
// line) caught between its read of the file and its rename: it holds todos.lock until it is
// done. For the tests of what a writer does meanwhile.
#pragma once

#include "core/todos/TodoFileLock.h"

#include <memory>

class AnotherWriter {
public:
    explicit AnotherWriter(const QString& dataDir)
        : m_lock(std::make_unique<TodoFileLock>(dataDir))
        , m_holds(m_lock->lock(0))
    {
    }

    // False when the lock could not be taken at once: the test then proves nothing.
    bool holds() const { return m_holds; }
    // Its rename is done: the lock is free.
    void done() { m_lock.reset(); }

private:
    std::unique_ptr<TodoFileLock> m_lock;
    bool m_holds;
};
