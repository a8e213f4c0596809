#include "Handoff.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <mutex>

namespace Handoff {

namespace {

std::mutex& order()
{
    static std::mutex lock;
    return lock;
}

// Wraps the work so that it first passes the lock the sender held while handing it over.
std::function<void()> ordered(std::function<void()> work)
{
    return [work = std::move(work)] {
        {
            std::lock_guard seen(order());
        }
        work();
    };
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

void toPool(std::function<void()> work)
{
    std::lock_guard lock(order());
    QThreadPool::globalInstance()->start(ordered(std::move(work)));
}

void toMain(std::function<void()> work)
{
    QObject* receiver = mainReceiver();
    std::lock_guard lock(order());
    QMetaObject::invokeMethod(receiver, ordered(std::move(work)), Qt::QueuedConnection);
}

} // namespace Handoff
