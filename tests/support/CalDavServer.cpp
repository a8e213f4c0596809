/*
 * Runs a real CalDAV server as a child process on the loopback address. start() picks a port on
 * its first call, prepares the arguments for the chosen kind, launches the program and polls until
 * it accepts a connection. stop() ends the process but keeps the port and the storage folder, so a
 * later start() serves the same data at the same url().
 */
#include "CalDavServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

int freePort()
{
    // Port 0 lets the system choose a free one. The probe closes on return, so the port is not
    // reserved for the caller; if listening fails, the result is 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

namespace {

// Both servers make every write durable (fsync, git objects): in memory, a thousand writes
// take seconds instead of a minute on a busy disk.
QString storageTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable()
               ? QStringLiteral("/dev/shm/ruk-caldav-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/ruk-caldav-XXXXXX");
}

} // namespace

CalDavServer::CalDavServer(QString kind, QString user, QString password)
    : m_kind(std::move(kind))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_dir(storageTemplate())
{
}

CalDavServer::~CalDavServer()
{
    // Runs before the members are destroyed, so the server has ended when m_dir deletes its
    // storage.
    stop();
}

bool CalDavServer::start()
{
    if (m_port == 0)
        m_port = freePort();
    QStringList args;
    QString program;
    // Any kind other than "radicale" starts Xandikos.
    if (m_kind == u"radicale") {
        QFile users(m_dir.filePath(QStringLiteral("users")));
        if (!users.open(QIODevice::WriteOnly))
            return false;
        users.write((m_user + u':' + m_password + u'\n').toUtf8());
        users.close();
        program = QStringLiteral("/usr/bin/radicale");
        args = {QStringLiteral("--config"),
                QString(),
                QStringLiteral("--server-hosts"),
                QStringLiteral("127.0.0.1:%1").arg(m_port),
                QStringLiteral("--auth-type"),
                QStringLiteral("htpasswd"),
                QStringLiteral("--auth-htpasswd-filename"),
                users.fileName(),
                QStringLiteral("--auth-htpasswd-encryption"),
                QStringLiteral("plain"),
                QStringLiteral("--storage-filesystem-folder"),
                m_dir.filePath(QStringLiteral("store")),
                QStringLiteral("--logging-level"),
                QStringLiteral("warning")};
    } else {
        // Xandikos checks no password: it leaves that to a proxy in front of it.
        program = QStringLiteral("/usr/bin/xandikos");
        args = {QStringLiteral("-d"),        m_dir.filePath(QStringLiteral("store")),
                QStringLiteral("-p"),        QString::number(m_port),
                QStringLiteral("-l"),        QStringLiteral("127.0.0.1"),
                QStringLiteral("--defaults")};
    }
    m_process = std::make_unique<QProcess>();
    // Their request logs say nothing the checks do not.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(program, args);
    // Says only that the program was launched; it may not listen yet, which the loop below waits
    // for.
    if (!m_process->waitForStarted(5000))
        return false;
    // A refused connection fails at once, so 100 tries with their pauses take about 10 seconds, or
    // up to 30 if each connection uses its full 200 ms.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(200))
            return true;
        QTest::qWait(100);
    }
    // The process may still be running here; stop() or the destructor ends it.
    return false;
}

void CalDavServer::stop()
{
    if (!m_process)
        return;
    m_process->terminate();
    // terminate() asks the server to exit; one that has not done so after 5 seconds is killed, and
    // the second wait collects it.
    if (!m_process->waitForFinished(5000))
        m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

QString CalDavServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}
