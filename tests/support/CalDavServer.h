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

    // On `port`, or on a free one when 0: a server started again on its old port is the same
    // server come back, with what it stored.
    bool start(int port = 0);
    void stop();

    QString url() const;
    int port() const { return m_port; }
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
