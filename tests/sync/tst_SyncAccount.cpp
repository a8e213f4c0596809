// The stored account through the real helper: a real Radicale, the throw-away desktop's
// Secret Service (gnome-keyring, started by scripts/with-desktop.sh), and a session without one.
#include "AnotherWriter.h"
#include "CalDavServer.h"
#include "CommandRun.h"
#include "OnTerminal.h"
#include "core/todos/Todo.h"
#include "core/todos/TodoJson.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <qt6keychain/keychain.h>

#include <termios.h>

namespace {

const QString user = QStringLiteral("bob");
const QString password = QStringLiteral("kq7-비밀-password");
const QString helper = QStringLiteral(RUK_BINARY_DIR "/src/sync/ramong-sync");

CommandRun run(const QStringList& args, const QString& input = {},
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return runCommand(helper, args, input, environment);
}

bool secretServiceHere()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

// Every byte under the folder, to look for the password in.
QByteArray everything(const QString& dir)
{
    QByteArray all;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

void writeTodo(const QString& dir, const QString& text)
{
    Todo todo;
    todo.id = QUuid::createUuid();
    todo.text = text;
    todo.createdAt = QDateTime::currentDateTimeUtc();
    QFile file(QDir(dir).filePath(QStringLiteral("todos.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encodeTodoList({todo}));
}

QJsonObject status(const QString& dir)
{
    const CommandRun r = run({QStringLiteral("--data"), dir, QStringLiteral("--status")});
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

QStringList connectArgs(const QString& dir, const QString& url)
{
    return {QStringLiteral("--data"), dir, QStringLiteral("--connect"), url, user};
}

QStringList commandArgs(const QString& dir, const char* command)
{
    return {QStringLiteral("--data"), dir, QString::fromLatin1(command)};
}

// A real Radicale with this test's account, which data folders connect to through the helper.
class Radicale : public CalDavServer {
public:
    Radicale()
        : CalDavServer(QStringLiteral("radicale"), user, password)
    {
    }

    // `--connect` of `dir` with `typed` as the password a person typed.
    CommandRun connect(const QString& dir, const QString& typed = password) const
    {
        return run(connectArgs(dir, url()), typed + u'\n');
    }
};

const char* const noKeyring =
    "no Secret Service on this session bus (scripts/with-desktop.sh starts one)";

// The keyring as the helper leaves it, read and written here the way the helper does (its
// service name, one key a folder, server and user), to set up what an earlier version stored.
namespace keyring {

QKeychain::Error runToEnd(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error();
}

QString key(const QString& dir, const QString& server)
{
    return dir + u' ' + server + u' ' + user;
}

bool write(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(QStringLiteral("ramong-sync"));
    job.setKey(key);
    job.setTextData(secret);
    return runToEnd(job) == QKeychain::NoError;
}

bool has(const QString& key)
{
    QKeychain::ReadPasswordJob job(QStringLiteral("ramong-sync"));
    job.setKey(key);
    return runToEnd(job) == QKeychain::NoError;
}

bool remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(QStringLiteral("ramong-sync"));
    job.setKey(key);
    return runToEnd(job) == QKeychain::NoError;
}

} // namespace keyring

} // namespace

class tst_SyncAccount : public QObject {
    Q_OBJECT

private slots:
    // Wrong password, then connect, sync, a second computer gets the to-do, disconnect: the
    // password is in none of the files and none of the output.
    void connectSyncDisconnect()
    {
        if (!secretServiceHere())
            QSKIP(noKeyring);
        Radicale server;
        QVERIFY(server.start());
        QTemporaryDir here;
        QTemporaryDir there;
        QString said;
        auto take = [&said](const CommandRun& r) {
            said += r.out + r.err;
            return r;
        };

        CommandRun r = take(server.connect(here.path(), QStringLiteral("wrong")));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out.trimmed(), QStringLiteral("비밀번호가 맞지 않아요"));
        QVERIFY(!QFile::exists(here.filePath(QStringLiteral("sync-account.json"))));
        QCOMPARE(status(here.path()).value(u"connected").toBool(true), false);

        r = take(server.connect(here.path()));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("'라몽' 목록을 새로 만들고 연결했어요")),
                 qPrintable(r.out));
        QCOMPARE(r.out.count(u'\n'), 1);
        QJsonObject state = status(here.path());
        QCOMPARE(state.value(u"connected").toBool(), true);
        QCOMPARE(state.value(u"user").toString(), user);
        QCOMPARE(state.value(u"list").toString(), QStringLiteral("라몽"));
        QVERIFY(state.value(u"lastSync").isNull());

        writeTodo(here.path(), QStringLiteral("우유 사기"));
        r = take(run(commandArgs(here.path(), "--sync")));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("동기화했어요 (보냄 1,")), qPrintable(r.out));
        state = status(here.path());
        QCOMPARE(state.value(u"ok").toBool(), true);
        QCOMPARE(state.value(u"message").toString(), QStringLiteral("동기화했어요"));
        QVERIFY(QDateTime::fromString(state.value(u"lastSync").toString(), Qt::ISODate)
                    .secsTo(QDateTime::currentDateTimeUtc()) < 600);

        // The second computer finds the list this one made, not a second one.
        r = take(server.connect(there.path()));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("'라몽' 목록에 연결했어요")), qPrintable(r.out));
        r = take(run(commandArgs(there.path(), "--sync")));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(everything(there.path()).contains(QStringLiteral("우유 사기").toUtf8()));

        const QByteArray secret = password.toUtf8();
        QVERIFY(!everything(here.path()).contains(secret));
        QVERIFY(!everything(there.path()).contains(secret));

        QFile accountFile(here.filePath(QStringLiteral("sync-account.json")));
        QVERIFY(accountFile.open(QIODevice::ReadOnly));
        const QByteArray account = accountFile.readAll();
        accountFile.close();
        r = take(run(commandArgs(here.path(), "--disconnect")));
        QCOMPARE(r.exitCode, 0);
        for (const char* name : {"sync-account.json", "sync-state.json", "sync-status.json"})
            QVERIFY2(!QFile::exists(here.filePath(QString::fromLatin1(name))), name);
        QVERIFY(everything(here.path()).contains(QStringLiteral("우유 사기").toUtf8()));
        r = take(run(commandArgs(here.path(), "--sync")));
        QCOMPARE(r.exitCode, 3);
        // The password went from the keyring too: the old account file finds none.
        QFile restored(here.filePath(QStringLiteral("sync-account.json")));
        QVERIFY(restored.open(QIODevice::WriteOnly));
        restored.write(account);
        restored.close();
        r = take(run(commandArgs(here.path(), "--sync")));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out.trimmed(), QStringLiteral("보관함에 비밀번호가 없어요. 다시 연결해 주세요"));
        QVERIFY2(!said.contains(password), qPrintable(said));
    }

    // A sync that brings a change from the server writes the to-do file only once it holds
    // the file's lock: never between another writer's read and rename.
    void theSyncWaitsForTheFileLock()
    {
        if (!secretServiceHere())
            QSKIP(noKeyring);
        Radicale server;
        QVERIFY(server.start());
        QTemporaryDir here;
        QTemporaryDir there;
        for (const QTemporaryDir* dir : {&here, &there})
            QCOMPARE(server.connect(dir->path()).exitCode, 0);
        writeTodo(there.path(), QStringLiteral("저쪽에서 온 일"));
        QCOMPARE(run(commandArgs(there.path(), "--sync")).exitCode, 0);

        const QString todos = here.filePath(QStringLiteral("todos.json"));
        AnotherWriter other(here.path());
        QVERIFY(other.holds());
        QProcess sync;
        sync.start(helper, commandArgs(here.path(), "--sync"));
        QVERIFY(sync.waitForStarted());
        sync.waitForFinished(1500);
        QVERIFY2(!QFile::exists(todos), "the sync wrote the file while another writer held it");
        other.done();
        QVERIFY(sync.state() == QProcess::NotRunning || sync.waitForFinished(60000));
        QCOMPARE(sync.exitCode(), 0);
        QVERIFY(everything(here.path()).contains(QStringLiteral("저쪽에서 온 일").toUtf8()));
    }

    // A damaged sync state or status (a disk error, a hand edit) is no reason to double or
    // drop a to-do: the next sync starts afresh and matches by UID.
    void damagedStateDoublesNothing()
    {
        if (!secretServiceHere())
            QSKIP(noKeyring);
        Radicale server;
        QVERIFY(server.start());
        QTemporaryDir here;
        QTemporaryDir there;
        QCOMPARE(server.connect(here.path()).exitCode, 0);
        writeTodo(here.path(), QStringLiteral("한 번만 있을 일"));
        QCOMPARE(run(commandArgs(here.path(), "--sync")).exitCode, 0);
        for (const char* name : {"sync-state.json", "sync-status.json"}) {
            QFile file(here.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{\"entries\": [1, 2");
        }
        const CommandRun r = run(commandArgs(here.path(), "--sync"));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(server.connect(there.path()).exitCode, 0);
        QCOMPARE(run(commandArgs(there.path(), "--sync")).exitCode, 0);
        const QByteArray text = QStringLiteral("한 번만 있을 일").toUtf8();
        for (const QTemporaryDir* dir : {&here, &there}) {
            QFile file(dir->filePath(QStringLiteral("todos.json")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().count(text), 1);
        }
    }

    // What the README shows: the app's own command line, the helper found beside it, on the
    // app's data folder.
    void theAppsCommandLine()
    {
        if (!secretServiceHere())
            QSKIP(noKeyring);
        Radicale server;
        QVERIFY(server.start());
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        auto ramong = [&environment](const QStringList& args, const QString& input = {}) {
            return runCommand(QStringLiteral(RUK_APP_BINARY), args, input, environment);
        };
        CommandRun r =
            ramong({QStringLiteral("--sync-setup"), server.url(), user}, password + u'\n');
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("연결했어요")), qPrintable(r.out + r.err));
        QCOMPARE(ramong({QStringLiteral("--add"), QStringLiteral("서버로 갈 일")}).exitCode, 0);
        r = ramong({QStringLiteral("--sync-now")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("동기화했어요 (보냄 1,")), qPrintable(r.out));
        const QString dataDir = home.filePath(QStringLiteral("data/Ruk"));
        QCOMPARE(status(dataDir).value(u"ok").toBool(), true);
        QVERIFY(!everything(home.path()).contains(password.toUtf8()));
    }

    // One folder reached through a link and directly is one account with one password. A
    // password that an earlier version stored under the path as it was given is still found
    // there, and moved, so that the folder's other path finds it from then on.
    void aLinkedDataFolderFindsItsPassword()
    {
        if (!secretServiceHere())
            QSKIP(noKeyring);
        Radicale server;
        QVERIFY(server.start());
        QTemporaryDir top;
        const QString real = top.filePath(QStringLiteral("real"));
        const QString link = top.filePath(QStringLiteral("link"));
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, link));
        QCOMPARE(server.connect(link).exitCode, 0);
        writeTodo(real, QStringLiteral("링크 너머의 일"));
        // Empty when the sync went well, else what it said.
        auto syncs = [](const QString& dir) {
            const CommandRun r = run(commandArgs(dir, "--sync"));
            return r.exitCode == 0 ? QString() : dir + QStringLiteral(": ") + r.out + r.err;
        };
        for (const QString& dir : {link, real}) {
            const QString failed = syncs(dir);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }

        // As an earlier version left it: the password under the link's path alone.
        const QString canonical = QDir(real).canonicalPath();
        QVERIFY(keyring::remove(keyring::key(canonical, server.url())));
        QVERIFY(keyring::write(keyring::key(link, server.url()), password));
        QString failed = syncs(link);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(!keyring::has(keyring::key(link, server.url())));
        QVERIFY(keyring::has(keyring::key(canonical, server.url())));
        failed = syncs(real);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        QCOMPARE(run(commandArgs(real, "--disconnect")).exitCode, 0);
        QVERIFY(!keyring::has(keyring::key(canonical, server.url())));
    }

    // A session with no Secret Service: said in Korean, nothing stored, although the server
    // would take the login.
    void withoutSecretServiceStoresNothing()
    {
        Radicale server;
        QVERIFY(server.start());
        QTemporaryDir here;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + here.filePath(QStringLiteral("no-bus")));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        const CommandRun r =
            run(connectArgs(here.path(), server.url()), password + u'\n', environment);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("Secret Service")) &&
                     r.out.contains(QStringLiteral("저장하지 않았어요")),
                 qPrintable(r.out));
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    // Ctrl-C at a terminal's password prompt ends the run and gives the terminal back as it
    // was: the shell after it shows what is typed again.
    void anInterruptedPromptGivesTheTerminalBack()
    {
        QTemporaryDir here;
        OnTerminal run(helper, {QStringLiteral("--data"), here.path(), QStringLiteral("--connect"),
                                QStringLiteral("https://dav.example.com/"), QStringLiteral("bob")});
        QVERIFY(run.started());
        QVERIFY2(run.waitFor("비밀번호", 10000), run.shown().constData());
        termios state{};
        QTRY_VERIFY(::tcgetattr(run.terminal(), &state) == 0 && !(state.c_lflag & ECHO));
        ::kill(run.pid(), SIGINT);
        const int status = run.waitForEnd();
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
        QCOMPARE(::tcgetattr(run.terminal(), &state), 0);
        QVERIFY2(state.c_lflag & ECHO, "the terminal was left without echo");
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("accountFile"); // empty: none
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const QString damaged = QStringLiteral("동기화 계정 파일(");
        QTest::newRow("damaged account, sync")
            << QByteArray("{\"server\": 3") << "--sync" << QString() << 1 << damaged;
        QTest::newRow("account of no server, sync")
            << QByteArray("{\"server\":\"::\",\"user\":\"\"}") << "--sync" << QString() << 1
            << damaged;
        QTest::newRow("damaged account, status")
            << QByteArray("\xff\xfe garbage") << "--status" << QString() << 0 << damaged;
        // The key of the password was in the account file: its removal is not claimed.
        QTest::newRow("damaged account, disconnect")
            << QByteArray("[]") << "--disconnect" << QString() << 0
            << QStringLiteral("동기화 연결을 끊었어요. 보관함의 비밀번호는 지우지 못했어요");
        QTest::newRow("no address") << QByteArray() << "--connect" << QStringLiteral("그냥 글자")
                                    << 1 << QStringLiteral("서버 주소가 올바르지 않아요");
        QTest::newRow("other scheme")
            << QByteArray() << "--connect" << QStringLiteral("ftp://dav.example.com/") << 1
            << QStringLiteral("서버 주소가 올바르지 않아요");
        QTest::newRow("plain http elsewhere")
            << QByteArray() << "--connect" << QStringLiteral("http://dav.example.com/") << 1
            << QStringLiteral("https 주소만 쓸 수 있어요");
        QTest::newRow("password in the address")
            << QByteArray() << "--connect" << QStringLiteral("https://bob:secret@dav.example.com/")
            << 1 << QStringLiteral("서버 주소에 사용자 이름이나 비밀번호를 넣지 말아 주세요");
    }

    // A clear Korean line and a defined exit, never a crash; nothing stored on a refusal.
    void badInput()
    {
        QFETCH(QByteArray, accountFile);
        QFETCH(QString, command);
        QFETCH(QString, address);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir here;
        const QString accountPath = here.filePath(QStringLiteral("sync-account.json"));
        if (!accountFile.isEmpty()) {
            QFile file(accountPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(accountFile);
        }
        QStringList args{QStringLiteral("--data"), here.path(), command};
        if (!address.isEmpty())
            args << address << user;
        const CommandRun r = run(args, password + u'\n');
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.out.contains(said), qPrintable(r.out + r.err));
        if (command == u"--status")
            QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value(u"connected"),
                     QJsonValue(false));
        if (command == u"--disconnect" || command == u"--connect")
            QVERIFY(!QFile::exists(accountPath));
    }
};

QTEST_GUILESS_MAIN(tst_SyncAccount)
#include "tst_SyncAccount.moc"
