#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class ProcessLauncher;

// Runs ramong-sync, the helper that holds everything of sync (the app links none of it), one
// command a call, on the background pool; the answer comes back on the main thread. One helper
// at a time: a command asked for while one runs waits for it, in order. The password goes to
// the helper's standard input, never into its arguments, which every local user can read.
class SyncRunner {
public:
    struct Answer {
        bool ran = false; // the helper ran to its end; else `lines` holds why not
        // 0 done, 1 failed, 3 no account connected; anything else: it broke down (a signal)
        int exitCode = -1;
        QStringList lines; // its standard output, a line each, blank lines left out
        // The last line: the helper's one-line Korean result.
        QString result() const { return lines.isEmpty() ? QString() : lines.last(); }
        // The lines before it: notices for the person, each shown once.
        QStringList notices() const { return lines.mid(0, qMax(0, lines.size() - 1)); }
        bool ok() const { return ran && exitCode == 0; }
    };
    using Done = std::function<void(const Answer&)>;

    static constexpr int noAccount = 3;

    // The launcher is kept, not owned; `program` is the helper (SyncHelper::find()), `dataDir`
    // the to-do file's folder.
    SyncRunner(ProcessLauncher& launcher, QString program, QString dataDir);

    // The server's task lists: one JSON object, {"lists": [{"href", "name"}, …]}.
    void lists(const QString& url, const QString& user, const QString& password, Done done);
    // `list`: the list's address or name; empty lets the helper take the only one or make one.
    void connectAccount(const QString& url, const QString& user, const QString& password,
                        const QString& list, Done done);
    void sync(Done done);
    void status(Done done);
    void disconnectAccount(Done done);

    // Whether a helper runs now (for the tests).
    bool busy() const { return m_queue->busy; }

private:
    struct Job {
        QStringList arguments;
        QString input;
        int seconds = 0;
        Done done;
    };
    // Shared with the pool's work, which may end after the runner is gone.
    struct Queue {
        ProcessLauncher& launcher;
        QString program;
        QString dataDir;
        bool busy = false;
        std::deque<Job> waiting;
    };

    void run(const QStringList& arguments, const QString& input, int seconds, Done done);
    static void startNext(const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> m_queue;
};
