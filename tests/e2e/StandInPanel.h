#pragma once

#include "platform/linux/DBusTrayTypes.h"

#include "../support/PrivateBus.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>

// A session bus of the test's own with a stand-in StatusNotifierWatcher that has a host
// registered: the real app shows its tray icon there as a StatusNotifierItem, and the test
// talks to that item as a panel would.
class StandInPanel {
public:
    StandInPanel() = default;
    StandInPanel(const StandInPanel&) = delete;
    StandInPanel& operator=(const StandInPanel&) = delete;
    ~StandInPanel()
    {
        m_watcher.kill();
        m_watcher.waitForFinished(5000);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    // Why the panel cannot run on this machine; empty once it runs.
    QString start()
    {
        if (!QFileInfo::exists(python))
            return QStringLiteral("no /usr/bin/python3 for the stand-in watcher");
        const std::optional<QByteArray> address = startPrivateBus(m_daemon);
        if (!address || address->isEmpty())
            return QStringLiteral("no dbus-daemon on this machine");
        m_address = QString::fromUtf8(*address);
        registerDBusTrayTypes();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_watcher.setProcessEnvironment(env);
        m_watcher.start(python, {QStringLiteral(RUK_SOURCE_DIR "/tests/support/sni_watcher.py")});
        if (!m_watcher.waitForStarted(5000) || !m_watcher.waitForReadyRead(10000) ||
            m_watcher.readLine().trimmed() != "ready")
            return QStringLiteral("the stand-in watcher needs python3-dbus and python3-gi");
        return {};
    }

    QString address() const { return m_address; }

    // The next item the watcher heard of, or an empty text after a few seconds.
    QString registeredItem()
    {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            while (m_watcher.canReadLine()) {
                const QString line = QString::fromUtf8(m_watcher.readLine().trimmed());
                if (line.startsWith(QStringLiteral("registered ")))
                    return line.mid(11);
            }
            m_watcher.waitForReadyRead(100);
        }
        return {};
    }

private:
    inline static const QString python = QStringLiteral("/usr/bin/python3");
    QProcess m_daemon;
    QProcess m_watcher;
    QString m_address;
};
