/*
 * Holds the sync state that views show and emits changed() after the fields are updated, so a
 * listener reads a consistent set. The connection setters signal on each call; the run setters
 * return early when the value is the same.
 */
#include "core/autosync/SyncStatus.h"

void SyncStatus::setConnecting()
{
    m_connection = Connection::connecting;
    m_connectMessage.clear();
    m_connectFailed = false;
    m_offered.clear();
    emit changed();
}

void SyncStatus::setChoosing(const QList<TaskList>& lists)
{
    m_connection = Connection::choosing;
    m_offered = lists;
    emit changed();
}

void SyncStatus::setConnected(const Account& account, const QString& message)
{
    m_connection = Connection::connected;
    m_account = account;
    m_offered.clear();
    // An empty message keeps the earlier text instead of blanking it.
    if (!message.isEmpty())
        m_connectMessage = message;
    m_connectFailed = false;
    emit changed();
}

void SyncStatus::setDisconnected(const QString& message, bool failed)
{
    m_connection = Connection::none;
    m_account = {};
    m_offered.clear();
    // Run state, last sync and problem belong to the account just dropped, so none may carry over
    // to the next one.
    m_running = false;
    m_lastSync.reset();
    m_problem.clear();
    m_connectMessage = message;
    m_connectFailed = failed;
    emit changed();
}

void SyncStatus::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit changed();
}

void SyncStatus::setLastSync(const std::optional<QDateTime>& at)
{
    if (at == m_lastSync)
        return;
    m_lastSync = at;
    emit changed();
}

void SyncStatus::setProblem(const QString& problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit changed();
}
