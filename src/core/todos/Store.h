#pragma once

#include "core/connect/Provider.h"
#include "core/time/Clock.h"
#include "core/todos/FileWatch.h"
#include "core/todos/Todo.h"
#include "core/todos/TodoFile.h"
#include "core/todos/TodoMerge.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class FileMover;
class SaveThread;
class TodoFileLock;

// What the store is handed from outside; tests give their own.
// Every member has an initializer, so a caller names only the parts it hands in.
struct StoreParts {
    // Moves a damaged to-do file aside, kept, not owned; without one such a file stops saving.
    const FileMover* mover = nullptr;
    // Where "now" comes from, for the store, its file and whoever asks now(); the system's
    // when empty.
    Clock clock{};
    // Whether the settings' tool path may run: the settings file is outside input, which a
    // hand edit or another program can change. A path it refuses counts as no tool at all.
    std::function<bool(Provider provider, const QString& path)> toolCheck{};
    // Where a copy of the list goes when the data folder cannot take it at exit, after the
    // settings' folder: the app's folder in the session's runtime folder. None when empty.
    QString runtimeFolder{};
    // Only read the to-do file, never write it: another copy of the app may run unguarded.
    bool readOnly = false;
    // Every change is written by a thread of its own, started at once, and counts as saved
    // (saveFailed) when the write, the flushes and the rename are done; another writer's lock
    // is tried again every few milliseconds instead of waited for. For the app, whose clicks
    // must not wait for the disk; without it each change returns saved.
    bool saveInBackground = false;
};

// The one source of truth of the running app: the to-dos and the user's settings.
// Main thread only. Every change of the list is saved at once (see saveInBackground).
class Store : public QObject {
    Q_OBJECT
public:
    // In the app's data folder, AppInfo::dataDir(), where the AI runner works too; `settings` is
    // kept, not owned.
    explicit Store(QSettings* settings, const StoreParts& parts = {}, QObject* parent = nullptr);
    // In the data folder inside `base`, AppInfo::dataDirIn(base): tests keep to folders of their
    // own.
    Store(const QString& base, QSettings* settings, const StoreParts& parts = {},
          QObject* parent = nullptr);
    // A save under way or still due is finished first.
    ~Store() override;

    // Asks again for the guide of every open pending to-do, unless the file is blocked.
    void enqueuePending();

    const QList<Todo>& todos() const { return m_todos; }
    void setTodos(const QList<Todo>& todos);
    bool saveFailed() const { return m_saveFailed; }
    // Why saving failed, where that can be told; saveFailedChanged announces it too.
    std::optional<QString> saveProblem() const { return m_saveProblem; }
    std::optional<QString> fileNotice() const { return m_fileNotice; }
    void setFileNotice(const std::optional<QString>& notice);
    QString timesText() const { return m_timesText; }
    Provider provider() const { return m_provider; }
    void setProvider(Provider provider);
    std::optional<QString> providerPath() const { return m_providerPath; }
    void setProviderPath(const std::optional<QString>& path);
    // Both at once: observers never see the new provider with the old path. One
    // connectionChanged, after providerChanged and providerPathChanged for what changed.
    void setConnection(Provider provider, const std::optional<QString>& path);
    WebTarget webTarget() const { return m_webTarget; }
    void setWebTarget(WebTarget target);
    bool onboarded() const { return m_onboarded; }
    void setOnboarded(bool onboarded);
    // The scheduler's one claimed daily slot, in the to-do file's date form; empty when none.
    QString lastFiredSlot() const;
    void setLastFiredSlot(const QString& slot);
    // Whether the app has tried to register itself to start at login.
    bool autoLaunchDefaulted() const;
    void setAutoLaunchDefaulted(bool tried);

    QList<Todo> openTodos() const;
    QList<Todo> doneTodos() const;
    QList<Todo> activeTodos() const;
    QList<Todo> scheduledTodos() const;
    bool usesCLI() const;

    // The moment by the clock the store was given.
    QDateTime now() const { return m_clock(); }
    QString dir() const { return m_dir; }
    // Writing stopped for the rest of the run: the file could not be read or a damaged file
    // could not be set aside (fileNotice says which); every control that changes the list is off.
    bool blocked() const { return m_file.blocked(); }

    // Saves now and waits for it, another writer's lock included (TodoFileLock::waitMs).
    void save();
    // Until every change is in the file or its save has failed (saveFailed tells): a background
    // save under way is waited for, one waiting for another writer's lock is made now.
    void finishSaves();
    // For an exit that cannot wait while saves fail: a copy of the list beside the settings or
    // in the runtime folder, offered at the next start. Its path, or nothing.
    std::optional<QString> writeRescueCopy() const;
    // Copies an earlier run left, oldest first.
    QStringList rescueCopies() const;
    // Merges a rescue copy into the list (its to-dos win, as the newer state of this app) and
    // saves; the copy goes once the file holds it. False when it could not be read.
    bool takeRescueCopy(const QString& path);
    // Reads the file when something else changed it and merges it into the list; the watch
    // calls it as soon as such a change has settled, and every save first.
    void takeOutsideChanges();
    // While the app's own sync helper may be writing the file: what it writes is merged like any
    // outside change but without the notice that another program changed the file.
    void setQuietOutsideChanges(bool quiet) { m_quietOutside = quiet; }
    // `repeat` (an RRULE) is kept only with a reminder, which is then its first occurrence.
    void add(const QString& text, bool withAI, const std::optional<QDateTime>& remindAt,
             const std::optional<QString>& repeat = std::nullopt);
    // An open repeating to-do is done for this occurrence only: it stays open, its reminder at
    // the next occurrence.
    void toggle(const QUuid& id);
    // Keeps the repeat while a reminder stays.
    void edit(const QUuid& id, const QString& text, const std::optional<QDateTime>& remindAt);
    void edit(const QUuid& id, const QString& text, const std::optional<QDateTime>& remindAt,
              const std::optional<QString>& repeat);
    // Ends ("반복 끄기", nothing) or sets the repeat; the reminder stays where it is.
    void setRepeat(const QUuid& id, const std::optional<QString>& repeat);
    void remove(const QUuid& id); // "delete"
    void clearDone();
    void regenerate(const QUuid& id);
    void schedule(const QSet<QUuid>& ids, const std::optional<QDateTime>& at);
    bool setTimes(const QString& text);
    std::optional<Todo> todo(const QUuid& id) const;
    // Replaces the first to-do with this id and saves; used by the guide write-back.
    void replaceTodo(const Todo& todo);
    std::optional<QDateTime> nextReminder(const QDateTime& after) const;

signals:
    // A to-do's guide is pending and wants writing, once the to-do is on disk.
    void guideRequested(const QUuid& id);
    void todosChanged();
    void saveFailedChanged();
    void fileNoticeChanged();
    void timesTextChanged();
    void providerChanged();
    void providerPathChanged();
    // The provider, its path or both changed.
    void connectionChanged();
    void webTargetChanged();
    void onboardedChanged();

private:
    struct Folder {
        QString path;
    };
    Store(Folder folder, QSettings* settings, const StoreParts& parts, QObject* parent);

    void setTimesText(const QString& text);
    void setSaveFailed(bool failed);
    // Saves, then announces the list when it really changed.
    void saveList(bool changed);
    // The save itself, holding todos.lock or, with `heldBy`, knowing another writer holds it.
    void saveLocked(const std::optional<QString>& heldBy);
    // In the background: starts a save, or marks one due after the one under way.
    void requestSave();
    void startSave();
    // The save thread found the file changed by another program: merged here, under the lock.
    void startSaveAfterMerge();
    // Tried again shortly, until the usual wait has passed.
    void waitForLock(const QString& heldBy);
    void startWrite(TodoFile::Write job, std::unique_ptr<TodoFileLock> lock);
    // A background save's outcome, on the main thread; with `wait`, once it is there.
    void takeSaved(bool wait);
    void sendGuides(QList<QUuid> ids);
    void enqueueGuide(const QUuid& id);
    qsizetype indexOf(const QUuid& id) const;
    // Remembers how the file had this to-do before its first change since the file last held
    // the list: what a merge with somebody else's changes needs.
    void noteChange(const QUuid& id, const std::optional<Todo>& before);
    // True when the list changed.
    bool mergeOutsideChanges(bool beforeSave);

    QStringList rescueFolders() const;

    Clock m_clock;
    QString m_dir;
    QString m_runtimeFolder;
    TodoFile m_file;
    QSettings* m_settings;
    QList<Todo> m_todos;
    TodoMerge::Changes m_unsaved;
    FileWatch m_watch;
    const bool m_background;
    // The background save under way, what it holds of m_unsaved, and the guides that wait for
    // their to-do to be on disk (guideRequested) with it or with the next save.
    std::unique_ptr<SaveThread> m_thread;
    bool m_saving = false;
    bool m_saveAgain = false;
    TodoMerge::Changes m_inFlight;
    QList<QUuid> m_guidesInFlight;
    QList<QUuid> m_guidesWaiting;
    // Another writer holds todos.lock: tried again until TodoFileLock::waitMs have passed.
    QTimer m_lockRetry;
    QElapsedTimer m_lockWait;
    bool m_quietOutside = false;
    bool m_saveFailed = false;
    std::optional<QString> m_saveProblem;
    std::optional<QString> m_fileNotice;
    QString m_timesText;
    Provider m_provider = Provider::none;
    std::optional<QString> m_providerPath;
    WebTarget m_webTarget = WebTarget::chatgpt;
    bool m_onboarded = false;
};
