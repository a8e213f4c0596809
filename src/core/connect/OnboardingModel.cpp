/*
 * Keeps one state per command-line tool and moves it along as searches and connection tests report
 * in. scan() and connect() set a provisional state on the main thread, leave the blocking work to
 * the pool, and have the outcome written back through setState(). Both raise the provider's round
 * number, by which searchFinished() recognises a search that has been overtaken. A passing test
 * also writes the store, and autoConnect() chains such tests through connect()'s completion until
 * one passes.
 */
#include "core/connect/OnboardingModel.h"

#include "core/Handoff.h"
#include "core/connect/SetupPrompt.h"
#include "core/todos/Store.h"
#include "core/tools/AIRunner.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The label of the copy button turns back this long after a copy.
constexpr int copiedMilliseconds = 2000;

} // namespace

// needsLogin and failed still carry a path, so autoConnect() tries those tools again.
std::optional<QString> ConnState::pathIfAny() const
{
    if (kind == Kind::checking || kind == Kind::notFound)
        return std::nullopt;
    return path;
}

OnboardingModel::OnboardingModel(Store* store, ToolSearch search, ConnectionCheck check,
                                 QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_search(std::move(search))
    , m_check(std::move(check))
{
}

OnboardingModel::~OnboardingModel() = default;

const QString& OnboardingModel::setupPrompt()
{
    return SetupPrompt::text();
}

ConnState OnboardingModel::state(Provider provider) const
{
    // value() does not insert, so asking about an unscanned provider adds no entry to states().
    return m_states.value(provider, ConnState::checking());
}

void OnboardingModel::setClipboard(std::function<void(const QString&)> clipboard)
{
    m_clipboard = std::move(clipboard);
}

void OnboardingModel::scan()
{
    // Read before the hand-off, so the pool work gets plain copies and does not touch the store.
    const Provider storedProvider = m_store->provider();
    const std::optional<QString> storedPath = m_store->providerPath();
    for (Provider provider : cliCases()) {
        // A running test is not disturbed by a new search; its result is on its way.
        if (state(provider).kind == ConnState::Kind::testing)
            continue;
        setState(provider, ConnState::checking());
        const std::optional<QString> known =
            storedProvider == provider ? storedPath : std::optional<QString>();
        // If the count was 4, this search carries 5. Should connect() then raise it to 6,
        // searchFinished() compares 5 with 6 and drops the result.
        const quint64 round = ++m_rounds[provider];
        Handoff::toPool(
            [model = QPointer<OnboardingModel>(this), search = m_search, provider, known, round] {
                // The connected tool's path is trusted as stored, without looking at the disk.
                const std::optional<QString> path = known ? known : search(provider);
                Handoff::toMain([model, provider, path, round] {
                    if (model)
                        model->searchFinished(provider, path, round);
                });
            });
    }
}

void OnboardingModel::searchFinished(Provider provider, const std::optional<QString>& path,
                                     quint64 round)
{
    // A test started meanwhile (a connect link, say) speaks for the row now.
    if (round != m_rounds.value(provider))
        return;
    // The store is asked again here, since the connection may have changed while the search ran; a
    // path shows as ok only if the store names it for this provider now.
    if (!path)
        setState(provider, ConnState::notFound());
    else if (m_store->provider() == provider && m_store->providerPath() == path)
        setState(provider, ConnState::ok(*path));
    else
        setState(provider, ConnState::found(*path));
}

void OnboardingModel::connect(Provider provider, const QString& path,
                              std::function<void(bool)> done)
{
    // Here `done` runs before connect() returns; for a command-line tool it runs later, with the
    // test's result.
    if (!isCli(provider)) {
        if (done)
            done(false);
        return;
    }
    setState(provider, ConnState::testing(path));
    // Raising the round makes a search still under way stale, so it cannot overwrite the testing
    // state.
    ++m_rounds[provider];
    Handoff::toPool([model = QPointer<OnboardingModel>(this), check = m_check, provider, path,
                     done = std::move(done)] {
        const RunResult result = check(provider, path);
        Handoff::toMain([model, provider, path, result, done] {
            // `done` is skipped too when the model is gone, which is what lets tryNext() capture a
            // bare `this`.
            if (!model)
                return;
            // Only a pass reaches the store; the other branches change the row alone, so an
            // earlier connection stays stored.
            if (result.ok()) {
                model->setState(provider, ConnState::ok(path));
                model->m_store->setConnection(provider, path);
                // Only one row shows as connected: the one the store now names.
                for (Provider other : cliCases()) {
                    // If claude was ok and codex has just passed, claude goes back to found with
                    // its path kept, ready to be connected again.
                    const ConnState state = model->state(other);
                    if (other != provider && state.kind == ConnState::Kind::ok)
                        model->setState(other, ConnState::found(state.path));
                }
            } else if (result.error->kind == AIError::Kind::needsLogin) {
                model->setState(provider, ConnState::needsLogin(path));
            } else {
                model->setState(provider,
                                ConnState::failed(path, result.error->errorDescription()));
            }
            if (done)
                done(result.ok());
        });
    });
}

void OnboardingModel::autoConnect()
{
    // A snapshot of the paths in cliCases() order, shared with the completions so that it outlives
    // this call. Tools still checking have no path and are left out, so a scan has to have
    // delivered its results first.
    auto candidates = std::make_shared<QList<Candidate>>();
    for (Provider provider : cliCases()) {
        if (const std::optional<QString> path = state(provider).pathIfAny())
            candidates->append({provider, *path});
    }
    if (candidates->isEmpty()) {
        setAutoMessage(u"설치된 AI CLI를 찾지 못했어요. 아래에서 설치하거나 웹 AI를 쓰세요."_s);
        return;
    }
    setAutoRunning(true);
    setAutoMessage(std::nullopt);
    tryNext(candidates, 0);
}

void OnboardingModel::tryNext(const std::shared_ptr<const QList<Candidate>>& candidates,
                              qsizetype index)
{
    // Tests run one at a time: the next starts only from the completion of a failed one, and a
    // pass ends the chain with the later candidates untested.
    if (index < candidates->size()) {
        const Candidate& candidate = candidates->at(index);
        const Provider provider = candidate.provider;
        // The completion runs in this model's own result hand-off, so `this` is alive there.
        connect(provider, candidate.path, [this, candidates, index, provider](bool ok) {
            if (!ok) {
                tryNext(candidates, index + 1);
                return;
            }
            setAutoRunning(false);
            setAutoMessage(u"✅ "_s + displayName(provider) + u"에 연결됐어요!"_s);
        });
        return;
    }
    setAutoRunning(false);
    QStringList needLogin;
    // The states are read afresh because the tests have just set them. One tool that needs a login
    // is enough to choose the login message: with claude needing a login and codex failed for
    // another reason, only Claude Code is named.
    for (const Candidate& candidate : *candidates) {
        if (state(candidate.provider).kind == ConnState::Kind::needsLogin)
            needLogin << displayName(candidate.provider);
    }
    if (needLogin.isEmpty())
        setAutoMessage(u"연결에 실패했어요. 각 항목의 오류를 확인하세요."_s);
    else
        setAutoMessage(needLogin.join(u", "_s) +
                       u" 로그인이 필요해요. '로그인' 버튼을 누르세요."_s);
}

void OnboardingModel::copyPrompt()
{
    // Calling an empty std::function throws, so the copy is skipped until setClipboard() has
    // supplied one.
    if (m_clipboard)
        m_clipboard(setupPrompt());
    setCopied(true);
    // Every copy schedules its own reset, so the label turns back 2 seconds after the first.
    QTimer::singleShot(copiedMilliseconds, this, [this] { setCopied(false); });
}

void OnboardingModel::setState(Provider provider, const ConnState& state)
{
    // contains() is needed because state() reports checking for an absent row too: the first
    // checking is stored and announced, a repeated one is not.
    if (m_states.contains(provider) && m_states[provider] == state)
        return;
    m_states.insert(provider, state);
    emit statesChanged();
}

void OnboardingModel::setAutoMessage(const std::optional<QString>& message)
{
    // Clearing a message counts as a change as well; clearing an absent one emits nothing.
    if (m_autoMessage == message)
        return;
    m_autoMessage = message;
    emit autoMessageChanged();
}

void OnboardingModel::setAutoRunning(bool running)
{
    if (m_autoRunning == running)
        return;
    m_autoRunning = running;
    emit autoRunningChanged();
}

void OnboardingModel::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}
