#pragma once

#include "core/connect/Provider.h"
#include "core/tools/AIRunner.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Store;

// Where one command-line tool stands in onboarding.
struct ConnState {
    enum class Kind { found, testing, needsLogin, ok, failed, checking, notFound };

    Kind kind = Kind::checking;
    QString path;    // for every kind but checking and notFound
    QString message; // for failed

    static ConnState found(const QString& path) { return {Kind::found, path, {}}; }
    static ConnState testing(const QString& path) { return {Kind::testing, path, {}}; }
    static ConnState needsLogin(const QString& path) { return {Kind::needsLogin, path, {}}; }
    static ConnState ok(const QString& path) { return {Kind::ok, path, {}}; }
    static ConnState failed(const QString& path, const QString& message)
    {
        return {Kind::failed, path, message};
    }
    static ConnState checking() { return {Kind::checking, {}, {}}; }
    static ConnState notFound() { return {Kind::notFound, {}, {}}; }

    // The tool's path; none for checking and notFound.
    std::optional<QString> pathIfAny() const;
    bool operator==(const ConnState&) const = default;
};

// Finds, tests and connects the command-line tools for the onboarding window. Main thread
// only; searches and tests run on the hand-off pool (Handoff::pool) and report back to the
// main thread.
// The application creates one with its store for the whole run and hands it to whoever needs it.
class OnboardingModel : public QObject {
    Q_OBJECT
public:
    // Looks for a provider's tool; may block on the login shell.
    using ToolSearch = std::function<std::optional<QString>(Provider provider)>;
    // Runs the connection test of a tool; blocks for as long as the tool takes.
    using ConnectionCheck = std::function<RunResult(Provider provider, const QString& path)>;

    // Both parts run on the hand-off pool, several at once.
    OnboardingModel(Store* store, ToolSearch search, ConnectionCheck check,
                    QObject* parent = nullptr);
    ~OnboardingModel() override;

    // The search it was given, for others that look for tools the same way.
    const ToolSearch& toolSearch() const { return m_search; }
    static const QString& setupPrompt();

    // Entries only for providers already scanned or tested; the rest show as checking.
    const QMap<Provider, ConnState>& states() const { return m_states; }
    ConnState state(Provider provider) const;
    std::optional<QString> autoMessage() const { return m_autoMessage; }
    bool autoRunning() const { return m_autoRunning; }
    bool copied() const { return m_copied; }

    // Where copyPrompt() puts the prompt; the application sets its clipboard here.
    void setClipboard(std::function<void(const QString&)> clipboard);

    void scan();
    // `done`, when given, is called once on the main thread with whether the test passed.
    void connect(Provider provider, const QString& path, std::function<void(bool)> done = nullptr);
    void autoConnect();
    void copyPrompt();

signals:
    void statesChanged();
    void autoMessageChanged();
    void autoRunningChanged();
    void copiedChanged();

private:
    struct Candidate {
        Provider provider;
        QString path;
    };

    void setState(Provider provider, const ConnState& state);
    void setAutoMessage(const std::optional<QString>& message);
    void setAutoRunning(bool running);
    void setCopied(bool copied);
    void searchFinished(Provider provider, const std::optional<QString>& path, quint64 round);
    void tryNext(const std::shared_ptr<const QList<Candidate>>& candidates, qsizetype index);

    Store* m_store;
    ToolSearch m_search;
    ConnectionCheck m_check;
    std::function<void(const QString&)> m_clipboard;
    QMap<Provider, ConnState> m_states;
    // Bumped by every search and test of a provider: only the latest may set its row.
    QMap<Provider, quint64> m_rounds;
    std::optional<QString> m_autoMessage;
    bool m_autoRunning = false;
    bool m_copied = false;
};
