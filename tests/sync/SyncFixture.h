// What the sync tests against real servers share: the servers themselves (Radicale with a
// password file, Xandikos), each on a free loopback port with throw-away storage; the second
// device (python3-caldav, tests/sync/second_device.py); and this computer's data folder with
// the real helper run on it.
#pragma once

#include "CalDavServer.h"
#include "core/todos/TodoJson.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace syncfixture {

const QString user = QStringLiteral("alice");
const QString password = QStringLiteral("s3cret-암호");

// The real servers, with this test's account.
class Server : public CalDavServer {
public:
    explicit Server(const QString& kind)
        : CalDavServer(kind, user, password)
    {
    }
};

struct Run {
    int exitCode = -1;
    QString output;
};

// The events of this process go on meanwhile, so a proxy it serves keeps working.
inline Run run(const QString& program, const QStringList& args, const QByteArray& input = {},
               int waitMs = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    QDeadlineTimer deadline(waitMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

// Why the servers or the second device cannot run here; empty when they can.
inline QString missingServers()
{
    for (const char* path : {"/usr/bin/radicale", "/usr/bin/xandikos"}) {
        if (!QFile::exists(QString::fromLatin1(path)))
            return QStringLiteral("radicale or xandikos is not installed");
    }
    if (run(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import caldav")})
            .exitCode != 0)
        return QStringLiteral("python3-caldav is not installed");
    return {};
}

// The rows of a case that runs on both servers.
inline void serverRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("radicale") << QStringLiteral("radicale");
    QTest::newRow("xandikos") << QStringLiteral("xandikos");
}

class Device {
public:
    Device(const QString& url, const QString& pass)
        : m_url(url)
        , m_password(pass)
    {
    }

    QString operator()(const QStringList& command) const
    {
        const Run r = run(QStringLiteral("/usr/bin/python3"),
                          QStringList{QStringLiteral(RUK_SOURCE_DIR "/tests/sync/second_device.py"),
                                      m_url, user, m_password} +
                              command);
        if (r.exitCode != 0)
            qWarning() << "second device failed:" << command;
        return r.output;
    }

    // uid → summary (+ " ✓" when done)
    QMap<QString, QString> list() const
    {
        QMap<QString, QString> result;
        for (const QString& line :
             (*this)({QStringLiteral("list")}).split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            result.insert(o.value(u"uid").toString(),
                          o.value(u"summary").toString() +
                              (o.value(u"done").toBool() ? QStringLiteral(" ✓") : QString()));
        }
        return result;
    }

private:
    QString m_url;
    QString m_password;
};

const QString helper = QStringLiteral(RUK_BINARY_DIR "/src/sync/ramong-sync");

class Computer {
public:
    QString todosPath() const { return m_dir.filePath(QStringLiteral("todos.json")); }
    QString statePath() const { return m_dir.filePath(QStringLiteral("sync-state.json")); }

    QJsonObject state() const
    {
        QFile file(statePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    void writeState(const QJsonObject& state) const
    {
        QFile file(statePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(state).toJson());
    }

    void write(const QList<Todo>& todos) const
    {
        QFile file(todosPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodeTodoList(todos));
    }

    QByteArray bytes() const
    {
        QFile file(todosPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QList<Todo> todos() const
    {
        QList<Todo> result;
        if (const auto elements = TodoJson::readList(bytes())) {
            for (const auto& e : *elements)
                result.append(e.value_or(Todo{}));
        }
        return result;
    }

    std::optional<Todo> find(const QString& text) const
    {
        for (const Todo& t : todos()) {
            if (t.text == text)
                return t;
        }
        return std::nullopt;
    }

    // A real server gets the time a loaded machine needs; a stand-in that never answers is
    // given up on sooner.
    QStringList syncArguments(const QString& url, int timeoutSeconds = 30) const
    {
        return {QStringLiteral("--data"),    m_dir.path(),
                QStringLiteral("--url"),     url,
                QStringLiteral("--user"),    user,
                QStringLiteral("--timeout"), QString::number(timeoutSeconds)};
    }

    // `waitSeconds`: how long the whole sync may take (a thousand requests to a server that
    // commits each to git take a while on a loaded machine); `timeoutSeconds`: one request.
    Run sync(const QString& url, const QString& pass = password, int waitSeconds = 180,
             int timeoutSeconds = 30) const
    {
        return run(helper, syncArguments(url, timeoutSeconds), (pass + u'\n').toUtf8(),
                   waitSeconds * 1000);
    }

    // A sync killed with SIGKILL after `ms` milliseconds, wherever it then is; false when
    // it was done by then.
    bool syncKilledAfter(const QString& url, int ms) const
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(helper, syncArguments(url));
        process.write((password + u'\n').toUtf8());
        process.closeWriteChannel();
        if (process.waitForFinished(ms))
            return false;
        process.kill();
        process.waitForFinished();
        return true;
    }

    void add(const Todo& t) const
    {
        QList<Todo> list = todos();
        list.prepend(t);
        write(list);
    }

private:
    QTemporaryDir m_dir;
};

inline Todo todo(const QString& text, int n)
{
    Todo t;
    t.id =
        QUuid::fromString(QStringLiteral("10000000-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0')));
    t.text = text;
    t.createdAt = QDateTime(QDate(2025, 3, 1), QTime(n, 0), Qt::UTC);
    return t;
}

inline QString uid(int n)
{
    return QStringLiteral("10000000-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0'));
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The number of requests a sync reports having made, -1 when it did not say.
inline int requestsOf(const Run& r)
{
    static const QRegularExpression made(QStringLiteral("(\\d+) requests\\)"));
    const auto match = made.match(r.output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

inline QStringList textsHere(const Computer& here)
{
    QStringList texts;
    for (const Todo& t : here.todos())
        texts.append(t.text);
    return sorted(texts);
}

// "text" or "text ✓": the form Device::list gives, to compare both sides.
inline QStringList shownHere(const Computer& here)
{
    QStringList shown;
    for (const Todo& t : here.todos())
        shown.append(t.text + (t.done ? QStringLiteral(" ✓") : QString()));
    return sorted(shown);
}

// No to-do twice here: neither an id nor a text (every text in these stories is unique).
inline bool nothingDoubled(const Computer& here)
{
    QSet<QUuid> ids;
    QSet<QString> texts;
    const QList<Todo> todos = here.todos();
    for (const Todo& t : todos) {
        ids.insert(t.id);
        texts.insert(t.text);
    }
    return ids.size() == todos.size() && texts.size() == todos.size();
}

} // namespace syncfixture
