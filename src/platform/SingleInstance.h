#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One running copy per user: a lock file decides who runs, a user-only local socket lets a
// later start hand its arguments to the running copy.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,   // this process is the running copy and listens for hand-offs
        secondary, // another copy runs
        unguarded, // no safe place for the lock or socket: run without a guard
    };

    // Largest accepted message body; the guard drops a client that announces more.
    static constexpr qsizetype maxMessageSize = 64 * 1024;
    // How long a client may take to deliver its message before it is dropped.
    static constexpr int readTimeoutMs = 2000;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides this process's role; call once, with the application object alive.
    Role claim();
    // Hands the arguments to the running copy; true once it confirmed receipt.
    bool forward(const QStringList& arguments);

    // $XDG_RUNTIME_DIR/ramong, or /tmp/ramong-{uid} when the session gives no runtime folder.
    static QString directory();
    static QString socketPath();

    // The wire form: a 4-byte big-endian body length, then a JSON array of strings.
    static QByteArray encodeMessage(const QStringList& arguments);
    // The arguments of a complete body, or nothing when it is not an array of strings.
    static std::optional<QStringList> decodeBody(const QByteArray& body);

signals:
    // Arguments that a later start handed over, exactly as it received them.
    void argumentsReceived(const QStringList& arguments);

private:
    bool listen();
    void accept();
    void readFrom(QLocalSocket* socket);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
