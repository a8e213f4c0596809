#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QSysInfo>

// Another program in the middle of its save of the to-do file: a live process whose id
// todos.lock names, as QLockFile writes it. It lets go by ending, which leaves a stale lock
// that the next writer clears. Header only: the support library stays free of processes.
class LockHolder {
public:
    explicit LockHolder(const QString& dataDir)
        : m_lock(dataDir + QStringLiteral("/todos.lock"))
    {
        m_process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        if (!m_process.waitForStarted())
            return;
        QFile file(m_lock);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.write(QByteArray::number(m_process.processId()) + "\nsleep\n" +
                       QSysInfo::machineHostName().toUtf8() + '\n');
    }
    ~LockHolder() { end(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return QFile::exists(m_lock) && m_process.state() == QProcess::Running; }
    void end()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QString m_lock;
    QProcess m_process;
};
