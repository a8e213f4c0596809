#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A real CalDAV server on a free loopback port with throw-away storage: Radicale with a
// password file holding one account, or Xandikos (which checks no password).
class CalDavServer {
public:
    CalDavServer(QString kind, QString user, QString password);
    ~CalDavServer();

    // A second start keeps the port and the storage: the same server back after an outage.
    bool start();
    void stop();

    QString url() const;
    bool checksPasswords() const { return m_kind == u"radicale"; }

private:
    QString m_kind;
    QString m_user;
    QString m_password;
    QTemporaryDir m_dir;
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// A port nobody listens on right now.
int freePort();
