#pragma once

#include "core/connect/Provider.h"
#include "core/tools/ToolSearch.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

class OnboardingModel;

// The alerts of the connect link, so that the application can show them as dialogs and tests
// can answer them. Both calls are modal: they return once the user has answered.
class ConnectLinkUi {
public:
    virtual ~ConnectLinkUi() = default;
    // Opens the onboarding window or brings it to the front.
    virtual void showOnboarding() = 0;
    // Buttons "연결" (the default) and "취소"; true for "연결".
    virtual bool confirm(const QString& message, const QString& informativeText) = 0;
    // The alert's single default button.
    virtual void notFound(const QString& message, const QString& informativeText) = 0;
};

// Handles ramong://connect?provider=…&path=… (and the same with ruk://), which an AI agent
// opens on the user's behalf. Nothing is stored or run until the user has seen the exact path
// and confirmed; then the model tests the tool, and only a passing tool is stored.
class ConnectLink : public QObject {
    Q_OBJECT
public:
    // What a link asks for: a command-line provider and the first `path` value, if any.
    struct Request {
        Provider provider;
        std::optional<QString> path;
        bool operator==(const Request&) const = default;
    };

    // Links waiting for their turn, at most. An agent needs one; a flood of them would each be a
    // login-shell search and a modal alert.
    static constexpr qsizetype maxQueued = 5;

    // The model and the alerts are kept, not owned, and must outlive this object. A path that
    // a link offers is used only when `trusted` approves it: whoever may change the file
    // decides what runs as the user for every to-do.
    ConnectLink(OnboardingModel* model, ConnectLinkUi* ui, TrustCheck trusted,
                QObject* parent = nullptr);

    // Handles the links one after another, each alert answered before the next link is looked
    // at; links that arrive meanwhile wait their turn. A link asking what a waiting one asks is
    // merged with it; past maxQueued waiting links the rest are dropped, with one line on
    // standard error. Main thread only.
    void open(const QStringList& links);

    // None for anything but a connect link naming claude, codex or gemini.
    static std::optional<Request> parse(const QString& link);

    static QString confirmMessage(Provider provider);
    static QString confirmText(const QString& path);
    static QString notFoundMessage(Provider provider);
    static QString notFoundText();

signals:
    // Every link of the queue has been dealt with.
    void idle();

private:
    void next();
    void ask(Provider provider, const std::optional<QString>& path);

    OnboardingModel* m_model;
    ConnectLinkUi* m_ui;
    TrustCheck m_trusted;
    QList<Request> m_queue;
    bool m_busy = false;
};
