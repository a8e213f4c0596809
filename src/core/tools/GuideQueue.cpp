#include "core/tools/GuideQueue.h"

#include "core/time/LocalTime.h"
#include "core/todos/Store.h"
#include "core/tools/GuidePrompt.h"
#include "core/tools/ShortText.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <pthread.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double defaultTimeLimit = 240;

QString noToolMessage()
{
    return u"연결된 AI가 없어요. 설정에서 AI를 연결하세요."_s;
}
QString loginHint()
{
    return u" 설정 → AI 연결에서 로그인한 뒤, 우클릭 → 다시 만들기"_s;
}

} // namespace

// Everything the worker and the main thread share. The worker owns a reference of its
// own, so it may outlive the queue object while a tool finishes.
struct GuideQueue::Shared {
    explicit Shared(ProcessLauncher& tools)
        : launcher(tools)
    {
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QUuid> items;
    std::optional<Request> reply;
    double timeLimit = defaultTimeLimit;
    // Set by the destructor; after it the worker neither posts to the queue object nor
    // starts a tool.
    bool stopping = false;
    bool toolRunning = false;
    ProcessLauncher& launcher;
};

GuideQueue::GuideQueue(Store* store, ProcessLauncher& launcher, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_shared(std::make_shared<Shared>(launcher))
{
    // Gone with either side, so the store never hands work to a queue that went first.
    if (store)
        connect(store, &Store::guideRequested, this, &GuideQueue::enqueue);
}

GuideQueue::~GuideQueue()
{
    bool toolRunning = false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        toolRunning = m_shared->toolRunning;
        m_shared->wake.notify_all();
    }
    if (!m_worker.joinable())
        return;
    // Outside a tool run the worker is at most a few steps from seeing the flag. A tool
    // run cannot be cut short, so the worker is let go and ends when the run returns;
    // events it had already posted to this object are dropped with it.
    if (toolRunning)
        m_worker.detach();
    else
        m_worker.join();
}

void GuideQueue::enqueue(const QUuid& id)
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->stopping)
        return;
    m_shared->items.push_back(id);
    m_shared->wake.notify_all();
    // Started with the first guide: most runs of the app never ask for one.
    if (!m_worker.joinable())
        m_worker = std::thread(&GuideQueue::work, m_shared, this);
}

void GuideQueue::setTimeLimit(double seconds)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->timeLimit = seconds;
}

void GuideQueue::work(std::shared_ptr<Shared> shared, GuideQueue* queue)
{
    pthread_setname_np(pthread_self(), "ruk.guide");
    for (;;) {
        QUuid id;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping || !shared->items.empty(); });
            if (shared->stopping)
                return;
            id = shared->items.front();
            shared->items.pop_front();
        }
        const std::optional<Request> req = request(shared, queue, id);
        if (!req)
            return;
        if (!req->text)
            continue;
        const std::optional<RunResult> result = runTool(shared, *req);
        if (!result)
            return;
        std::lock_guard lock(shared->mutex);
        if (shared->stopping)
            return;
        // Posting under the lock: the destructor cannot pass its flag in between, so the
        // event either lands before the object dies (and is dropped with it) or not at all.
        QMetaObject::invokeMethod(
            queue, [queue, id, text = *req->text, r = *result] { queue->writeBack(id, text, r); },
            Qt::QueuedConnection);
    }
}

// The synchronous read on the main thread. Waiting on our own condition instead of a
// blocking-queued call lets the destructor wake the worker, so shutdown cannot deadlock.
std::optional<GuideQueue::Request> GuideQueue::request(const std::shared_ptr<Shared>& shared,
                                                       GuideQueue* queue, const QUuid& id)
{
    std::unique_lock lock(shared->mutex);
    if (shared->stopping)
        return std::nullopt;
    shared->reply.reset();
    QMetaObject::invokeMethod(
        queue,
        [queue, shared, id] {
            Request req = queue->read(id);
            std::lock_guard replyLock(shared->mutex);
            shared->reply = std::move(req);
            shared->wake.notify_all();
        },
        Qt::QueuedConnection);
    shared->wake.wait(lock, [&] { return shared->stopping || shared->reply.has_value(); });
    if (shared->stopping)
        return std::nullopt;
    return std::exchange(shared->reply, std::nullopt);
}

std::optional<RunResult> GuideQueue::runTool(const std::shared_ptr<Shared>& shared,
                                             const Request& req)
{
    if (!req.path || !isCli(req.provider))
        return RunResult::failure(AIError::failed(noToolMessage()));
    const QString prompt = GuidePrompt::forTodo(*req.text, req.today);
    double limit = defaultTimeLimit;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping)
            return std::nullopt;
        shared->toolRunning = true;
        limit = shared->timeLimit;
    }
    // No second tool once the queue is being destroyed: nobody would read its answer.
    const RunResult result =
        AIRunner::runLeanFirst(shared->launcher, req.provider, *req.path, prompt, limit, [&] {
            std::lock_guard lock(shared->mutex);
            return !shared->stopping;
        });
    std::lock_guard lock(shared->mutex);
    shared->toolRunning = false;
    if (shared->stopping)
        return std::nullopt;
    return result;
}

GuideQueue::Request GuideQueue::read(const QUuid& id) const
{
    Request req;
    if (!m_store)
        return req;
    const std::optional<Todo> todo = m_store->todo(id);
    if (todo && todo->guideState == GuideState::pending)
        req.text = todo->text;
    req.today = LocalTime::dayOf(m_store->now());
    req.provider = m_store->provider();
    req.path = m_store->providerPath();
    return req;
}

void GuideQueue::writeBack(const QUuid& id, const QString& text, const RunResult& result)
{
    if (!m_store)
        return;
    std::optional<Todo> todo = m_store->todo(id);
    // Deleted, edited or no longer waiting meanwhile: the answer belongs to nothing now.
    if (!todo || todo->text != text || todo->guideState != GuideState::pending)
        return;
    // The guide is shown under the to-do and rewritten into the file on every save: a tool that
    // answers at length must not grow either without end.
    if (result.ok()) {
        todo->guide = ShortText::cut(result.answer, maxGuideLength);
        todo->guideState = GuideState::ready;
    } else {
        QString description = result.error->errorDescription();
        if (result.error->kind == AIError::Kind::needsLogin)
            description += loginHint();
        todo->guide = ShortText::cut(description, maxGuideLength);
        todo->guideState = GuideState::failed;
    }
    m_store->replaceTodo(*todo);
}
