#include "core/todos/SaveThread.h"

#include <QFileInfo>

SaveThread::SaveThread(std::function<void()> done, std::function<void()> afterWrite)
    : m_done(std::move(done))
    , m_afterWrite(std::move(afterWrite))
{
}

SaveThread::~SaveThread()
{
    {
        const std::lock_guard guard(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread)
        m_thread->wait();
    // The thread ended holding this lock. Taking it once more makes that end visible to
    // ThreadSanitizer, to which Qt's own join is not (Debian's Qt is built without it).
    const std::lock_guard guard(m_mutex);
}

void SaveThread::start(TodoFile::Write job, std::unique_ptr<TodoFileLock> lock)
{
    {
        const std::lock_guard guard(m_mutex);
        m_job = std::move(job);
        m_lock = std::move(lock);
        m_outcome.reset();
        m_busy = true;
    }
    // Started at the first save, so that a run that changes nothing has no thread.
    if (!m_thread) {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->setObjectName(QStringLiteral("ruk.save"));
        m_thread->start();
    }
    m_wake.notify_all();
}

bool SaveThread::busy() const
{
    const std::lock_guard guard(m_mutex);
    return m_busy;
}

std::optional<SaveThread::Outcome> SaveThread::take()
{
    std::unique_lock guard(m_mutex);
    m_wake.wait(guard, [this] { return !m_busy; });
    return std::exchange(m_outcome, std::nullopt);
}

void SaveThread::run()
{
    std::unique_lock guard(m_mutex);
    for (;;) {
        m_wake.wait(guard, [this] { return m_job.has_value() || m_stop; });
        if (!m_job)
            return;
        TodoFile::Write job = std::move(*m_job);
        m_job.reset();
        std::unique_ptr<TodoFileLock> lock = std::move(m_lock);
        guard.unlock();
        Outcome outcome;
        if (!lock) {
            lock = std::make_unique<TodoFileLock>(QFileInfo(job.path).absolutePath());
            if (!lock->lock(0))
                outcome.heldBy = lock->heldMessage();
            else
                outcome.changedOutside = !TodoFile::unchangedSince(job);
        }
        if (!outcome.heldBy && !outcome.changedOutside)
            outcome.written = TodoFile::write(job);
        // Held from the owner's last read of the file to the rename, as by every writer.
        lock.reset();
        // Let go before the owner hears of it, so that its next change finds its list unshared
        // and copies nothing.
        job = {};
        if (m_afterWrite)
            m_afterWrite();
        guard.lock();
        m_outcome = std::move(outcome);
        m_busy = false;
        m_wake.notify_all();
        guard.unlock();
        m_done();
        guard.lock();
    }
}
