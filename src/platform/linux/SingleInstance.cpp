#include "platform/linux/SingleInstance.h"

#include "platform/PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr qsizetype headerSize = 4;
constexpr char ack = '\x01';

// A real folder of ours, not a link: whoever owns the socket's folder could listen there.
bool ownRealFolder(const QByteArray& native)
{
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

// The folder made or closed by the one private-folder routine, but only when it is a real
// folder of ours: nothing is made or changed behind a link or in someone else's folder.
bool prepareDirectory(const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && !ownRealFolder(native))
        return false;
    return PrivateFolder::prepare(dir) && ownRealFolder(native);
}

bool peerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

std::optional<sockaddr_un> addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

// Waits for the descriptor to be ready for `events`, at most until the deadline.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connected, blocking stream socket to the listener at `path`, or -1.
int connectTo(const QString& path, int timeoutMs)
{
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const auto* raw = reinterpret_cast<const sockaddr*>(&*address);
    bool connected = ::connect(fd, raw, sizeof *address) == 0;
    if (!connected && (errno == EAGAIN || errno == EINPROGRESS) &&
        waitFor(fd, POLLOUT, QDeadlineTimer(timeoutMs))) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (!connected || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One later start's connection to the running copy: reads exactly one message, at most the
// largest one allowed, then confirms and closes. Deleting it drops the client.
class HandOffConnection final : public QObject {
public:
    HandOffConnection(int fd, std::function<void(const QStringList&)> received,
                      SingleInstance::Answerer answerer, QObject* parent)
        : QObject(parent)
        , m_fd(fd)
        , m_notifier(fd, QSocketNotifier::Read)
        , m_received(std::move(received))
        , m_answerer(std::move(answerer))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(SingleInstance::readTimeoutMs, this, [this] { drop(); });
        read();
    }

    ~HandOffConnection() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

private:
    void drop()
    {
        m_notifier.setEnabled(false);
        deleteLater();
    }

    // Whatever follows the message is never read.
    qsizetype wanted() const
    {
        if (m_buffer.size() < headerSize)
            return headerSize;
        return headerSize + qsizetype(qFromBigEndian<quint32>(m_buffer.constData()));
    }

    void read()
    {
        if (!m_notifier.isEnabled())
            return;
        for (;;) {
            const qsizetype missing = wanted() - m_buffer.size();
            if (missing == 0)
                break;
            char chunk[4096];
            const ssize_t got =
                ::recv(m_fd, chunk, size_t(std::min<qsizetype>(missing, sizeof chunk)), 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                drop();
                return;
            }
            m_buffer.append(chunk, got);
            if (m_buffer.size() == headerSize && qFromBigEndian<quint32>(m_buffer.constData()) >
                                                     quint32(SingleInstance::maxMessageSize)) {
                drop();
                return;
            }
        }
        const std::optional<QStringList> arguments =
            SingleInstance::decodeBody(m_buffer.mid(headerSize));
        drop();
        if (!arguments)
            return;
        if (const std::optional<QStringList> answer =
                m_answerer ? m_answerer(*arguments) : std::nullopt) {
            answerWith(*answer);
            return;
        }
        // Receipt is confirmed before the arguments are acted on, since that may wait for the
        // user (a link's confirmation).
        ::send(m_fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(m_fd, SHUT_RDWR);
        m_received(*arguments);
    }

    // The receipt, then the answer in the wire form; a client too slow to take it within the
    // read time-out loses it rather than holding the app.
    void answerWith(const QStringList& answer)
    {
        QByteArray reply = ack + SingleInstance::encodeMessage(answer);
        const QDeadlineTimer deadline(SingleInstance::readTimeoutMs);
        for (qsizetype sent = 0; sent < reply.size();) {
            const ssize_t put = ::send(m_fd, reply.constData() + sent, size_t(reply.size() - sent),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                waitFor(m_fd, POLLOUT, deadline))
                continue;
            if (put <= 0)
                break;
            sent += put;
        }
        ::shutdown(m_fd, SHUT_RDWR);
    }

    int m_fd;
    QSocketNotifier m_notifier;
    std::function<void(const QStringList&)> m_received;
    SingleInstance::Answerer m_answerer;
    QByteArray m_buffer;
};

// Reads exactly `size` bytes before the deadline.
bool receiveAll(int fd, char* into, qsizetype size, const QDeadlineTimer& deadline)
{
    for (qsizetype got = 0; got < size;) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        const ssize_t read = ::recv(fd, into + got, size_t(size - got), 0);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        got += read;
    }
    return true;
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
    if (m_listener >= 0) {
        delete m_notifier;
        ::close(m_listener);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
}

QString SingleInstance::directory() const
{
    return PrivateFolder::runtimeFolder().value_or(m_lockDirectory);
}

bool SingleInstance::ownSocketFolder() const
{
    // The lock's folder is trusted as the lock is, links followed; a runtime folder must be
    // a real folder of ours.
    if (directory() == m_lockDirectory)
        return PrivateFolder::prepare(m_lockDirectory);
    return prepareDirectory(directory());
}

QString SingleInstance::socketPath() const
{
    return directory() + QStringLiteral("/instance.sock");
}

SingleInstance::Role SingleInstance::claim(Listen listen)
{
    // A copy that answers runs: this start hands over to it and makes nothing of its own. Only
    // a socket in a folder of ours, served by this user, counts: in /tmp another user could
    // have made the folder and listen there.
    const bool ownFolder = ownSocketFolder();
    if (ownFolder && copyAnswers())
        return Role::secondary;
    if (!PrivateFolder::prepare(m_lockDirectory))
        return Role::lockFailed;
    m_lock = std::make_unique<QLockFile>(m_lockDirectory + QStringLiteral("/instance.lock"));
    // Held for the whole run, so its age says nothing; a dead holder still makes it stale.
    m_lock->setStaleLockTime(0);
    // A command waits out another command's hold (many `ramong --add` at once from a script),
    // polling briefly so that none sleeps on while the lock lies free, and stops waiting as
    // soon as a copy that started meanwhile answers.
    const QDeadlineTimer deadline(listen == Listen::no ? commandWaitMs : 0);
    while (!m_lock->tryLock(0)) {
        // Held: by a copy still starting, or by one on another runtime folder, which a hand-off
        // cannot reach either; the caller says a copy runs.
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        if (!held || deadline.hasExpired() || (ownFolder && copyAnswers())) {
            m_lock.reset();
            return held ? Role::secondary : Role::lockFailed;
        }
        QThread::msleep(20);
    }
    QFile::setPermissions(m_lock->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The lock alone guards; without a runtime folder of ours later starts cannot hand over,
    // but they still find the lock. Nobody answered, so a socket file left there is stale.
    if (ownFolder && listen == Listen::yes) {
        ::unlink(QFile::encodeName(socketPath()).constData());
        this->listen();
    }
    return Role::primary;
}

bool SingleInstance::copyAnswers() const
{
    const int probe = connectTo(socketPath(), 1000);
    const bool answered = probe >= 0 && peerIsThisUser(probe);
    if (probe >= 0)
        ::close(probe);
    return answered;
}

bool SingleInstance::listen()
{
    const std::optional<sockaddr_un> address = addressOf(socketPath());
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // The folder is the user's own already; the socket itself is user-only as well.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(address->sun_path, 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors the waiting client stays queued and the notifier would fire
            // again at once: pause instead of spinning.
            if (errno == EMFILE || errno == ENFILE) {
                m_notifier->setEnabled(false);
                QTimer::singleShot(100, this, [this] { m_notifier->setEnabled(true); });
            }
            return;
        }
        if (m_connections >= maxConnections || !peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        ++m_connections;
        auto* connection = new HandOffConnection(
            fd, [this](const QStringList& arguments) { emit argumentsReceived(arguments); },
            m_answerer, this);
        connect(connection, &QObject::destroyed, this, [this] { --m_connections; });
    }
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
    if (!ownSocketFolder())
        return false;
    // The running copy may hold the lock but not listen yet, or be serving as many later
    // starts as it takes at once: try again for a while.
    const QDeadlineTimer deadline(5000);
    for (;;) {
        const Attempt attempt = deliver(message);
        if (attempt == Attempt::delivered)
            return true;
        // A copy that took the message but never answered is not sent it twice.
        if (attempt == Attempt::unanswered || deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

std::optional<QStringList> SingleInstance::ask(const QStringList& arguments)
{
    const QByteArray message = encodeMessage(arguments);
    if (message.size() > headerSize + maxMessageSize || !ownSocketFolder())
        return std::nullopt;
    const QDeadlineTimer deadline(5000);
    for (;;) {
        QStringList answer;
        const Attempt attempt = deliver(message, &answer);
        if (attempt == Attempt::delivered)
            return answer;
        // An --add the copy took but did not answer may have been done: not sent twice.
        if (attempt == Attempt::unanswered || deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(100);
    }
}

SingleInstance::Attempt SingleInstance::deliver(const QByteArray& message,
                                                QStringList* answer) const
{
    const int fd = connectTo(socketPath(), 500);
    if (fd < 0)
        return Attempt::refused;
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    if (!peerIsThisUser(fd))
        return Attempt::unanswered;
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t put =
            ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return Attempt::refused;
        sent += put;
    }
    char reply = 0;
    // A question is answered after the copy acted on it, which may wait for a save.
    const QDeadlineTimer replyDeadline(answer ? 10000 : 3000);
    for (;;) {
        if (!waitFor(fd, POLLIN, replyDeadline))
            return Attempt::unanswered;
        const ssize_t got = ::recv(fd, &reply, 1, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1 || reply != ack)
            return Attempt::refused;
        if (!answer)
            return Attempt::delivered;
        // A question: its answer follows the receipt, in the wire form.
        char header[headerSize];
        if (!receiveAll(fd, header, headerSize, replyDeadline))
            return Attempt::unanswered;
        const quint32 size = qFromBigEndian<quint32>(header);
        if (size > quint32(maxMessageSize))
            return Attempt::unanswered;
        QByteArray body(qsizetype(size), Qt::Uninitialized);
        if (!receiveAll(fd, body.data(), body.size(), replyDeadline))
            return Attempt::unanswered;
        const std::optional<QStringList> strings = decodeBody(body);
        if (!strings)
            return Attempt::unanswered;
        *answer = *strings;
        return Attempt::delivered;
    }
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
