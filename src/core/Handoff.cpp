#include "MainThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace MainThread {

namespace {

QObject* receiver()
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

void post(std::function<void()> work)
{
    QMetaObject::invokeMethod(receiver(), std::move(work), Qt::QueuedConnection);
}

} // namespace MainThread
