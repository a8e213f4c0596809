#include "core/todos/TodoFileLock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

TodoFileLock::TodoFileLock(const QString& dataDir)
    : m_lock(QDir(dataDir).filePath(QStringLiteral("todos.lock")))
{
    // A holder that died (kill -9 in the middle of a sync) is found by its process id; one that
    // lives holds it for a save, far below this.
    m_lock.setStaleLockTime(30000);
}

bool TodoFileLock::lock(int timeoutMs)
{
    if (m_lock.tryLock(timeoutMs) || m_lock.error() != QLockFile::LockFailedError)
        return true;
    // A writer killed between creating the lock file and writing its process id into it
    // leaves a file that names nobody, which Qt frees only at the stale time; every save would
    // wait out those 30 s. A living writer names itself at once, so such a file is stale
    // after a moment.
    qint64 pid = 0;
    QString host;
    QString app;
    const QFileInfo file(m_lock.fileName());
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTime());
    if (m_lock.getLockInfo(&pid, &host, &app) || qAbs(age) < namelessStaleMs)
        return false;
    return m_lock.removeStaleLockFile() && m_lock.tryLock(0);
}

QString TodoFileLock::heldMessage() const
{
    return QStringLiteral("다른 프로그램이 할 일 파일을 쓰는 중이에요 (%1).")
        .arg(m_lock.fileName());
}
