#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// One running copy per user: a lock file in a folder of the user's own decides who runs, so
// the guard holds whatever the environment says; a user-only local socket in the runtime
// folder lets a later start hand its arguments to the running copy.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,    // this process is the running copy, listening for hand-offs where it can
        secondary,  // another copy runs
        lockFailed, // the lock could not be taken, nor a running copy reached: do not run
    };

    // Largest accepted message body; the guard drops a client that announces more.
    static constexpr qsizetype maxMessageSize = 64 * 1024;
    // How long a client may take to deliver its message before it is dropped.
    static constexpr int readTimeoutMs = 1000;
    // Clients served at once; later ones are closed at once until one of them is done, so
    // that idle clients cannot use up the app's descriptors. A later start tries again.
    static constexpr int maxConnections = 4;
    // How long a start that only does one command (`ramong --add`) waits for the lock that
    // another such command holds: each holds it for one save.
    static constexpr int commandWaitMs = 15000;

    // The lock goes into lockDirectory, created private when missing: the app's data folder,
    // which is the same for every start of this user whatever the session's environment.
    explicit SingleInstance(const QString& lockDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides this process's role; call once, with the application object alive. A start that
    // only does one command and exits (`ramong --add`) takes the lock without listening.
    enum class Listen { yes, no };
    Role claim(Listen listen = Listen::yes);
    // Hands the arguments to the running copy; true once it confirmed receipt.
    bool forward(const QStringList& arguments);
    // Hands a question to the running copy and returns its answer; nothing when it could not
    // be asked or gave none.
    std::optional<QStringList> ask(const QStringList& arguments);

    // Questions among the hand-offs: what this returns is sent back to the later start in
    // place of the receipt alone, and the arguments are not announced. Nothing: a plain
    // hand-off.
    using Answerer = std::function<std::optional<QStringList>(const QStringList& arguments)>;
    void setAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }
    // Whether the arguments fit in one hand-off message.
    static bool fits(const QStringList& arguments);

    // $XDG_RUNTIME_DIR/ramong, or the lock's folder when the session gives no runtime folder:
    // a folder in /tmp anybody could have made first.
    QString directory() const;
    QString socketPath() const;

    // The wire form: a 4-byte big-endian body length, then a JSON array of strings.
    static QByteArray encodeMessage(const QStringList& arguments);
    // The arguments of a complete body, or nothing when it is not an array of strings.
    static std::optional<QStringList> decodeBody(const QByteArray& body);

signals:
    // Arguments that a later start handed over, exactly as it received them.
    void argumentsReceived(const QStringList& arguments);

private:
    bool listen();
    // Whether a copy of this user listens on the socket.
    bool copyAnswers() const;
    void accept();
    // Whether this folder may hold the socket: a real folder of ours closed to others.
    bool ownSocketFolder() const;
    // refused: not taken (nobody listens yet, or the copy is busy), so it may be sent again.
    enum class Attempt { delivered, refused, unanswered };
    Attempt deliver(const QByteArray& message, QStringList* answer = nullptr) const;

    QString m_lockDirectory;
    int m_connections = 0;
    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    Answerer m_answerer;
};
