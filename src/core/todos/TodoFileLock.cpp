#include "core/todos/TodoFileLock.h"

#include <QDir>

TodoFileLock::TodoFileLock(const QString& dataDir)
    : m_lock(QDir(dataDir).filePath(QStringLiteral("todos.lock")))
{
    // A holder that died (kill -9 in the middle of a sync) is found by its process id; one that
    // lives holds it for a save, far below this.
    m_lock.setStaleLockTime(30000);
}

bool TodoFileLock::lock(int timeoutMs)
{
    return m_lock.tryLock(timeoutMs) || m_lock.error() != QLockFile::LockFailedError;
}

QString TodoFileLock::heldMessage() const
{
    return QStringLiteral("다른 프로그램이 할 일 파일을 쓰는 중이에요 (%1).")
        .arg(m_lock.fileName());
}
