#include "SingleInstance.h"

#include "PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype headerSize = 4;
constexpr char ack = '\x01';

// The folder, created 0700 when missing; refused unless it is a real folder of ours.
bool prepareDirectory(const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    const int fd = int(socket.socketDescriptor());
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

void drop(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(const QString& lockDirectory, QObject* parent)
    : QObject(parent)
    , m_lockDirectory(lockDirectory)
{
}

SingleInstance::~SingleInstance()
{
    // Stop answering before the lock goes, so a new start never finds a lock-less listener.
    delete m_server;
}

QString SingleInstance::directory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + QStringLiteral("/ramong");
    // /tmp is shared, so the folder is only used after prepareDirectory proved it ours.
    return QStringLiteral("/tmp/ramong-%1").arg(::geteuid());
}

QString SingleInstance::socketPath()
{
    return directory() + QStringLiteral("/instance.sock");
}

SingleInstance::Role SingleInstance::claim()
{
    // A copy that answers runs: this start hands over to it and makes nothing of its own. Only
    // a socket in a folder of ours, served by this user, counts: in /tmp another user could
    // have made the folder and listen there.
    const bool ownFolder = prepareDirectory(directory());
    if (ownFolder) {
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (probe.waitForConnected(1000) && peerIsThisUser(probe))
            return Role::secondary;
    }
    if (!PrivateFolder::prepare(m_lockDirectory))
        return Role::lockFailed;
    m_lock = std::make_unique<QLockFile>(m_lockDirectory + QStringLiteral("/instance.lock"));
    // Held for the whole run, so its age says nothing; a dead holder still makes it stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // Held: by a copy still starting, or by one on another runtime folder, which a hand-off
        // cannot reach either; the caller says a copy runs.
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        return held ? Role::secondary : Role::lockFailed;
    }
    QFile::setPermissions(m_lock->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The lock alone guards; without a runtime folder of ours later starts cannot hand over,
    // but they still find the lock. Nobody answered, so a socket file left there is stale.
    if (ownFolder) {
        QLocalServer::removeServer(socketPath());
        listen();
    }
    return Role::primary;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(socketPath()))
        return true;
    delete m_server;
    m_server = nullptr;
    return false;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(*socket)) {
            drop(socket);
            continue;
        }
        // Bounded buffering: the socket stops reading once a whole message could be there.
        socket->setReadBufferSize(headerSize + maxMessageSize);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(readTimeoutMs, socket, [socket] { drop(socket); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < headerSize)
        return;
    const QByteArray header = socket->peek(headerSize);
    const quint32 size = qFromBigEndian<quint32>(header.constData());
    if (size > quint32(maxMessageSize)) {
        drop(socket);
        return;
    }
    if (socket->bytesAvailable() < headerSize + qsizetype(size))
        return;
    socket->skip(headerSize);
    const std::optional<QStringList> arguments = decodeBody(socket->read(size));
    if (!arguments) {
        drop(socket);
        return;
    }
    // One message per connection: whatever follows it is not read. Receipt is confirmed before
    // the arguments are acted on, since that may wait for the user (a link's confirmation).
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(&ack, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit argumentsReceived(*arguments);
}

bool SingleInstance::fits(const QStringList& arguments)
{
    return encodeMessage(arguments).size() <= headerSize + maxMessageSize;
}

bool SingleInstance::forward(const QStringList& arguments)
{
    const QByteArray message = encodeMessage(arguments);
    if (message.size() > headerSize + maxMessageSize)
        return false;

    // Our arguments go to no folder and no listener of someone else's.
    if (!prepareDirectory(directory()))
        return false;
    // The running copy may hold the lock but not listen yet: it is still starting.
    QLocalSocket socket;
    const QDeadlineTimer deadline(5000);
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    if (!peerIsThisUser(socket))
        return false;
    socket.write(message);
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(3000))
            return false;
    }
    char reply = 0;
    return socket.read(&reply, 1) == 1 && reply == ack;
}

QByteArray SingleInstance::encodeMessage(const QStringList& arguments)
{
    const QByteArray body =
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray message(headerSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

std::optional<QStringList> SingleInstance::decodeBody(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}
