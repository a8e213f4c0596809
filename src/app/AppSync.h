#pragma once

#include "app/SyncRunner.h"
#include "core/autosync/SyncStatus.h"

#include <QObject>

#include <memory>

class NetworkWatch;
class ProcessLauncher;
class Store;
class SyncScheduler;
class SystemEvents;

// The app's side of sync: starts the helper when the scheduler asks, and for the settings row's
// connect, sync now and disconnect; keeps the status the views show up to date, and hands the
// helper's notices to the store's notice. While no account is connected nothing of it runs: no
// timer, no process, no watch.
class AppSync : public QObject {
    Q_OBJECT
public:
    // All kept, not owned; `program` is the helper (SyncHelper::find() in the app).
    AppSync(ProcessLauncher& launcher, Store& store, SyncStatus& status, const QString& program,
            QObject* parent = nullptr);
    ~AppSync() override;

    // With a connected account: its status and a first run; without one, nothing.
    void start();
    // Wakes from sleep ask for a run while an account is connected.
    void watch(SystemEvents* events);

    // Asks the server for its task lists first: the only one is taken, none makes "라몽", and
    // of several a person chooses (chooseList).
    void connectAccount(const QString& url, const QString& user, const QString& password);
    // `href`: one of the offered lists, or empty for a new list of the app's own.
    void chooseList(const QString& href);
    void syncNow();
    // Also leaves the choice of a list without connecting.
    void disconnectAccount();
    // Also where an account connected from the command line meanwhile is first seen.
    void popupOpened();
    void networkBack();

    bool scheduled() const { return m_scheduler != nullptr; }
    bool helperRunning() const { return m_runner.busy(); }

private:
    bool accountStored() const;
    void connectTo(const QString& url, const QString& user, const QString& password,
                   const QString& list);
    void schedule();
    void unschedule();
    void readStatus();
    void runSync();
    void synced(const SyncRunner::Answer& answer);
    void showNotices(const QStringList& notices);
    void forget(const QString& message);

    Store& m_store;
    SyncStatus& m_status;
    SyncRunner m_runner;
    std::unique_ptr<SyncScheduler> m_scheduler;
    std::unique_ptr<NetworkWatch> m_network;
    // Answers of a helper started before the last connect or disconnect are stale.
    quint64 m_round = 0;
    // While a person chooses a list: what the connect needs again. Only in memory, and only
    // until the choice is made or left.
    struct Login {
        QString url;
        QString user;
        QString password;
    };
    std::optional<Login> m_choosing;
};
