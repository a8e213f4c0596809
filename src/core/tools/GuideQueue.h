#pragma once

#include "core/connect/Provider.h"
#include "core/tools/AIRunner.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <thread>

class ProcessLauncher;
class Store;

// Writes AI guides one at a time on its own worker thread "ruk.guide", started with the
// first guide asked for. What is pending lives in the to-dos themselves; the queue keeps
// no list.
class GuideQueue : public QObject {
    Q_OBJECT
public:
    // The store is read and written only on the main thread, through queued hops; the queue
    // takes the guides it asks for. The launcher starts the tools and must outlive the worker.
    GuideQueue(Store* store, ProcessLauncher& launcher, QObject* parent = nullptr);
    // Never waits for a running tool: the worker is left to finish it and then ends
    // without touching the store or this object.
    ~GuideQueue() override;

    // The longest guide kept, in characters (UTF-16 units), "…" included. The prompt asks for
    // fifteen lines at most; this leaves room for long lines and links.
    static constexpr qsizetype maxGuideLength = 4000;

    // Returns at once; may be called from any thread.
    void enqueue(const QUuid& id);

    // The limit of each tool run, 240 seconds unless changed (tests shorten it).
    void setTimeLimit(double seconds);

private:
    struct Shared;
    // What one guide run needs from the store, read on the main thread.
    struct Request {
        std::optional<QString> text; // absent: the to-do is gone or no longer pending
        Provider provider = Provider::none;
        std::optional<QString> path;
        // Taken with the rest, so the worker stays out of the C library's time-zone code,
        // whose lock the thread sanitizer cannot see.
        QDate today;
    };

    static void work(std::shared_ptr<Shared> shared, GuideQueue* queue);
    static std::optional<Request> request(const std::shared_ptr<Shared>& shared, GuideQueue* queue,
                                          const QUuid& id);
    static std::optional<RunResult> runTool(const std::shared_ptr<Shared>& shared,
                                            const Request& request);
    Request read(const QUuid& id) const;
    void writeBack(const QUuid& id, const QString& text, const RunResult& result);

    QPointer<Store> m_store;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};
