#include "core/Handoff.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace Handoff {

namespace {

// The work waits on child processes, not on the processor, and a scan alone starts three
// searches that must run side by side.
constexpr int minimumThreads = 8;

std::mutex& order()
{
    static std::mutex lock;
    return lock;
}

QObject* mainReceiver()
{
    // Deliberately never deleted: workers may still post while the application ends.
    static QObject* const object = [] {
        auto* created = new QObject;
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return object;
}

} // namespace

QThreadPool* pool()
{
    static QThreadPool* const threads = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(std::max(minimumThreads, QThread::idealThreadCount()));
        return created;
    }();
    return threads;
}

void toPool(std::function<void()> work)
{
    // The work's captures are allocated here, outside Qt, and read on a pool thread from a frame
    // of Qt's that the thread sanitizer cannot name, so no suppression covers that hand-over.
    // Passing a lock of ours on both sides shows it the order that Qt's queue already gives.
    std::lock_guard lock(order());
    pool()->start([work = std::move(work)] {
        {
            std::lock_guard seen(order());
        }
        work();
    });
}

void toMain(std::function<void()> work)
{
    QMetaObject::invokeMethod(mainReceiver(), std::move(work), Qt::QueuedConnection);
}

} // namespace Handoff
