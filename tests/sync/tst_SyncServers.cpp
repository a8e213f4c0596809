// Sync against real CalDAV servers that the test starts on the loopback (Radicale with a
// password file, Xandikos), with a second device that nobody here wrote (python3-caldav).
#include "CalDavServer.h"
#include "core/todos/TodoJson.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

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

Run run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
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

    Run sync(const QString& url, const QString& pass = password) const
    {
        return run(helper, syncArguments(url), (pass + u'\n').toUtf8());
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

Todo todo(const QString& text, int n)
{
    Todo t;
    t.id =
        QUuid::fromString(QStringLiteral("10000000-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0')));
    t.text = text;
    t.createdAt = QDateTime(QDate(2025, 3, 1), QTime(n, 0), Qt::UTC);
    return t;
}

QString uid(int n)
{
    return QStringLiteral("10000000-0000-4000-8000-%1").arg(n, 12, 10, QChar(u'0'));
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList textsHere(const Computer& here)
{
    QStringList texts;
    for (const Todo& t : here.todos())
        texts.append(t.text);
    return sorted(texts);
}

// Stands between the helper and the server and fails in one way: every request answered
// with 500, the connection closed at once, or nothing answered at all.
class BrokenServer : public QObject {
public:
    explicit BrokenServer(QString how)
        : m_how(std::move(how))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                if (m_how == u"drop") {
                    socket->abort();
                    continue;
                }
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (m_how == u"500")
                        socket->write("HTTP/1.1 500 Internal Server Error\r\n"
                                      "Content-Length: 0\r\n\r\n");
                });
            }
        });
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
    }

private:
    QString m_how;
    QTcpServer m_server;
};

} // namespace

class TestSyncServers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char* path : {"/usr/bin/radicale", "/usr/bin/xandikos"}) {
            if (!QFile::exists(QString::fromLatin1(path)))
                QSKIP("radicale or xandikos is not installed");
        }
        if (run(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import caldav")})
                .exitCode != 0)
            QSKIP("python3-caldav is not installed");
    }

    void servers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("radicale") << QStringLiteral("radicale");
        QTest::newRow("xandikos") << QStringLiteral("xandikos");
    }

    // One story of two devices: adds on both sides, an edit on each, the other app's own
    // properties kept byte for byte, and an edit that beats a deletion made elsewhere.
    void twoDevices_data() { servers_data(); }
    void twoDevices()
    {
        QFETCH(QString, kind);
        Server server(kind);
        QVERIFY(server.start());
        const Device phone(server.url(), password);
        Computer here;
        here.write({todo(QStringLiteral("우유 사기"), 1), todo(QStringLiteral("전화하기"), 2)});

        Run r = here.sync(server.url());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(phone.list().value(uid(1)), QStringLiteral("우유 사기"));

        phone({QStringLiteral("add"), QStringLiteral("phone-1"), QStringLiteral("폰에서 추가")});
        phone({QStringLiteral("set"), uid(1), QStringLiteral("summary"),
               QStringLiteral("우유 두 개 사기")});
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        QVERIFY(here.find(QStringLiteral("폰에서 추가")));
        QVERIFY(here.find(QStringLiteral("우유 두 개 사기")));
        QCOMPARE(here.todos().size(), 3);

        // Done here, on the phone's own to-do: its other properties survive (both servers
        // store a resource re-serialized in their own order, so the lines are compared, not
        // the whole text).
        QList<Todo> todos = here.todos();
        for (Todo& t : todos) {
            if (t.text == u"폰에서 추가") {
                t.done = true;
                t.doneAt = QDateTime::currentDateTimeUtc();
            }
        }
        here.write(todos);
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        QCOMPARE(phone.list().value(QStringLiteral("phone-1")), QStringLiteral("폰에서 추가 ✓"));
        // python3-caldav hands the body over with its line ends made "\n".
        const QString raw = phone({QStringLiteral("raw"), QStringLiteral("phone-1")})
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY2(raw.contains(QStringLiteral("\nX-SECOND-DEVICE;X-P=\"a:b\":keep\\;me\n")),
                 qPrintable(raw));
        QVERIFY2(raw.contains(QStringLiteral("\nCATEGORIES:Work,Home\n")), qPrintable(raw));

        // Deleted on the phone, edited here: it comes back on the phone.
        phone({QStringLiteral("delete"), uid(2)});
        todos = here.todos();
        for (Todo& t : todos) {
            if (t.text == u"전화하기")
                t.text = QStringLiteral("엄마께 전화하기");
        }
        here.write(todos);
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        QCOMPARE(phone.list().value(uid(2)), QStringLiteral("엄마께 전화하기"));

        // Deleted here, unchanged on the phone: gone there too.
        todos = here.todos();
        todos.removeIf([](const Todo& t) { return t.text == u"우유 두 개 사기"; });
        here.write(todos);
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        QVERIFY(!phone.list().contains(uid(1)));
        QCOMPARE(here.todos().size(), 2);
    }

    // A server that comes back empty is not "everything was deleted".
    void emptiedServerGetsEverythingBack_data() { servers_data(); }
    void emptiedServerGetsEverythingBack()
    {
        QFETCH(QString, kind);
        Server server(kind);
        QVERIFY(server.start());
        const Device phone(server.url(), password);
        Computer here;
        here.write({todo(QStringLiteral("가"), 1), todo(QStringLiteral("나"), 2)});
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        phone({QStringLiteral("wipe")});
        QVERIFY(phone.list().isEmpty());

        const Run r = here.sync(server.url());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.contains(QStringLiteral("서버가 비어 있어서")), qPrintable(r.output));
        QCOMPARE(here.todos().size(), 2);
        QCOMPARE(phone.list().size(), 2);
    }

    // Killed with SIGKILL at random points of 20 syncs while both sides keep changing, then
    // one sync that runs to its end: both sides hold exactly what was made, nothing lost,
    // nothing doubled.
    void killedAnywhereLosesAndDoublesNothing_data() { servers_data(); }
    void killedAnywhereLosesAndDoublesNothing()
    {
        QFETCH(QString, kind);
        Server server(kind);
        QVERIFY(server.start());
        const Device phone(server.url(), password);
        Computer here;
        QStringList expected;
        QList<Todo> first;
        for (int n = 1; n <= 20; ++n) {
            first.append(todo(QStringLiteral("여기 %1").arg(n), n));
            expected.append(QStringLiteral("여기 %1").arg(n));
        }
        here.write(first);
        QCOMPARE(here.sync(server.url()).exitCode, 0);

        int killed = 0;
        for (int round = 1; round <= 20; ++round) {
            here.add(todo(QStringLiteral("라운드 %1").arg(round), 100 + round));
            expected.append(QStringLiteral("라운드 %1").arg(round));
            if (round % 4 == 0) {
                phone({QStringLiteral("add"), QStringLiteral("phone-%1").arg(round),
                       QStringLiteral("폰 %1").arg(round)});
                expected.append(QStringLiteral("폰 %1").arg(round));
            }
            killed += here.syncKilledAfter(server.url(), 20 + (round * 37) % 400);
        }
        // Else the rounds prove nothing.
        QVERIFY2(killed > 0, "no sync was killed before its end");
        const Run last = here.sync(server.url());
        QCOMPARE(last.exitCode, 0);
        QCOMPARE(textsHere(here), sorted(expected));
        QCOMPARE(sorted(phone.list().values()), sorted(expected));
    }

    // A server that fails in the middle: 500 for everything, connections dropped, no answer
    // at all. The sync fails with a reason, and the to-dos stay as they were.
    void brokenServerChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("500") << QStringLiteral("500") << QStringLiteral("서버에 문제가 있어요");
        QTest::newRow("dropped") << QStringLiteral("drop")
                                 << QStringLiteral("서버에 연결할 수 없어요");
        QTest::newRow("stalled") << QStringLiteral("stall")
                                 << QStringLiteral("서버에 연결할 수 없어요");
    }
    void brokenServerChangesNothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        BrokenServer broken(how);
        Computer here;
        here.write({todo(QStringLiteral("가"), 1)});
        const QByteArray before = here.bytes();
        QProcess process;
        process.start(helper, here.syncArguments(broken.url(), 2));
        process.write((password + u'\n').toUtf8());
        process.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 60000);
        QCOMPARE(process.exitCode(), 1);
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(output.startsWith(message), qPrintable(output));
        QCOMPARE(here.bytes(), before);
    }

    // Failures say why in Korean, exit non-zero and leave the to-dos as they were.
    void failuresChangeNothing_data() { servers_data(); }
    void failuresChangeNothing()
    {
        QFETCH(QString, kind);
        Server server(kind);
        QVERIFY(server.start());
        Computer here;
        here.write({todo(QStringLiteral("가"), 1)});
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        const QByteArray before = here.bytes();

        if (server.checksPasswords()) {
            const Run wrong = here.sync(server.url(), QStringLiteral("wrong"));
            QCOMPARE(wrong.exitCode, 1);
            QVERIFY2(wrong.output.startsWith(QStringLiteral("비밀번호가 맞지 않아요")),
                     qPrintable(wrong.output));
        }
        const QString url = server.url();
        server.stop();
        const Run down = here.sync(url);
        QCOMPARE(down.exitCode, 1);
        QVERIFY2(down.output.startsWith(QStringLiteral("서버에 연결할 수 없어요")),
                 qPrintable(down.output));
        QCOMPARE(here.bytes(), before);

        const Run plain = here.sync(QStringLiteral("http://example.com/"));
        QCOMPARE(plain.exitCode, 1);
        QVERIFY2(plain.output.startsWith(QStringLiteral("https 주소만")), qPrintable(plain.output));
        QCOMPARE(here.bytes(), before);
    }
};

QTEST_GUILESS_MAIN(TestSyncServers)
#include "tst_SyncServers.moc"
