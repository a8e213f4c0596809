#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the app knows of sync for the views: whether an account is connected (and to what),
// whether a run is going, when the last good one was and why the last one failed. The app's
// helper runner writes it; the settings row and the header read it. Main thread only.
class SyncStatus : public QObject {
    Q_OBJECT
public:
    // `choosing`: logged in, the server holds several task lists and a person picks one.
    enum class Connection { none, connecting, choosing, connected };

    struct Account {
        QString server;
        QString user;
        QString listName;
        bool operator==(const Account&) const = default;
    };

    // A list of to-dos the server offers.
    struct TaskList {
        QString href; // its address, as the helper takes it back
        QString name;
        bool operator==(const TaskList&) const = default;
    };

    using QObject::QObject;

    Connection connection() const { return m_connection; }
    bool connected() const { return m_connection == Connection::connected; }
    const Account& account() const { return m_account; }
    bool running() const { return m_running; }
    std::optional<QDateTime> lastSync() const { return m_lastSync; }
    // The last run's Korean reason when it failed; empty once a run went well.
    QString problem() const { return m_problem; }
    // What the last connect (or disconnect) said, in Korean, and whether it failed.
    QString connectMessage() const { return m_connectMessage; }
    bool connectFailed() const { return m_connectFailed; }
    // While choosing: the lists to choose from.
    const QList<TaskList>& offered() const { return m_offered; }

    void setConnecting();
    void setChoosing(const QList<TaskList>& lists);
    // `message`: what the connect said; empty when the account was simply read back.
    void setConnected(const Account& account, const QString& message = {});
    void setDisconnected(const QString& message = {}, bool failed = false);
    void setRunning(bool running);
    void setLastSync(const std::optional<QDateTime>& at);
    void setProblem(const QString& problem);

signals:
    void changed();

private:
    Connection m_connection = Connection::none;
    Account m_account;
    bool m_running = false;
    std::optional<QDateTime> m_lastSync;
    QString m_problem;
    QString m_connectMessage;
    bool m_connectFailed = false;
    QList<TaskList> m_offered;
};
