/*
 * Runs pinned command-line tools from npm through the app's own detectPath and AIRunner, and
 * through the built binary's --test-connect mode. initTestCase reuses or fills a cache folder
 * once; init then gives every test run an empty temporary home with links to the cached tools, and
 * cleanup deletes it. Tests that call the app's code in this process point HOME at that home and
 * restore it afterwards. For gemini, a small HTTP server on the loopback supplies the answer and,
 * during each request, searches all command lines for the to-do.
 */
#include "RealApp.h"
#include "TestPlatform.h"
#include "core/connect/Provider.h"
#include "core/tools/AIRunner.h"
#include "core/tools/ToolSearch.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Whether any process's command line, as every local user may read it, holds the text.
bool anyCommandLineHolds(const QByteArray& text)
{
    // Folders in /proc that are no process have no cmdline, and a process may end during the walk;
    // in both cases open fails and the entry is skipped. Arguments are separated by NUL bytes, so
    // a text with blanks is found only inside a single argument.
    QDirIterator processes(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile cmdline(processes.next() + u"/cmdline"_s);
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text))
            return true;
    }
    return false;
}

// A stand-in for the Gemini API on the loopback, which gemini reaches through its own
// GOOGLE_GEMINI_BASE_URL: every request is answered with one fixed text, and while gemini
// waits for the answer the command lines of all processes are searched for the to-do.
class LocalGeminiApi : public QObject {
public:
    explicit LocalGeminiApi(QByteArray secret)
        : m_secret(std::move(secret))
    {
        // One signal may stand for several waiting connections, hence the inner loop. The sockets
        // become children of this object and stay until it is destroyed. Everything here runs on
        // the thread that owns the object, so that thread must keep its event loop turning while a
        // client waits.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    // No port is given, so the system picks a free one; address() is therefore meaningful only
    // after this has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }

    static constexpr QStringView answer = u"연결됨";
    // The test reads these after the run. The two flags only ever go from false to true, so one
    // hit in any request is remembered.
    int requests = 0;
    bool secretInRequest = false;
    bool secretInCommandLine = false;

private:
    void serve(QTcpSocket* socket)
    {
        // A request can arrive in pieces, each with its own readyRead. The pieces are gathered per
        // socket, and nothing is answered until headers and body are complete.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Stays 0 for a request without the header, which is then complete at the blank line. For
        // "Content-Length: 42\r", mid(15) cuts off the name and colon, and trimmed() the blank and
        // the carriage return, which leaves 42.
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the length of the blank-line marker: with headerEnd at 300 and a body of 42,
        // the request is whole at 346 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        ++requests;
        secretInRequest = secretInRequest || buffer.contains(m_secret);
        // Searched before the reply is written, because the client is then still waiting and its
        // process still exists.
        secretInCommandLine = secretInCommandLine || anyCommandLineHolds(m_secret);
        const QByteArray reply =
            "{\"candidates\":[{\"content\":{\"role\":\"model\",\"parts\":[{\"text\":\"" +
            answer.toUtf8() +
            "\"}]},\"finishReason\":\"STOP\",\"index\":0}],\"usageMetadata\":"
            "{\"promptTokenCount\":1,\"candidatesTokenCount\":1,\"totalTokenCount\":2}}";
        // Only the request line is examined. A client that asks for server-sent events gets the
        // same JSON as a single event, closed by a blank line.
        const bool stream = buffer.left(buffer.indexOf('\n')).contains("alt=sse");
        const QByteArray body = stream ? "data: " + reply + "\r\n\r\n" : reply;
        // The length counts UTF-8 bytes, not characters, as the answer is Korean. Connection:
        // close limits each connection to one request, so the buffer need not handle a second one
        // behind the first.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " +
                      QByteArray(stream ? "text/event-stream" : "application/json") +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes have been sent, so the reply is not cut short.
        socket->disconnectFromHost();
        // Ends the life of what buffer refers to; nothing may use that reference after this line.
        m_buffers.remove(socket);
    }

    QByteArray m_secret;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace

// The three real tools, pinned, run without a login as a new user would first meet them.
// They are installed once from the npm registry into a cache folder and reused.
class TestRealTools : public QObject {
    Q_OBJECT

    struct Package {
        Provider provider;
        QString name;
        QString version;
    };
    // The order counts: the first entry serves as the registry probe, and the cache folder's name
    // and the expected --test-connect lines follow the list. A changed version gives a new folder
    // name and so a fresh install.
    const QList<Package> m_packages = {
        {Provider::claude, u"@anthropic-ai/claude-code"_s, u"2.1.358"_s},
        {Provider::codex, u"@openai/codex"_s, u"0.177.3"_s},
        {Provider::gemini, u"@google/gemini-cli"_s, u"0.72.0"_s},
    };

    QString m_prefix;
    // Holds a value only between init() and cleanup(); home() and toolPath() dereference it
    // unchecked and must not be called outside a test.
    std::optional<QTemporaryDir> m_home;

    QString home() const { return m_home->path(); }
    QString toolPath(Provider provider) const
    {
        return home() + u"/.npm-global/bin/"_s + rawValue(provider);
    }

    QString cacheFolder() const
    {
        // Resolved in initTestCase, while HOME is still the real one, so the cache outlives the
        // temporary homes. The folder name joins tool and version pairs, as in
        // claude-2.1.358_codex-0.177.3_gemini-0.72.0.
        QString base = qEnvironmentVariable("XDG_CACHE_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + u"/.cache"_s;
        QStringList parts;
        for (const Package& package : m_packages)
            parts << rawValue(package.provider) + u'-' + package.version;
        return base + u"/ruk-real-tools/"_s + parts.join(u'_');
    }

    // Each tool answers --version, so the cache holds a finished install.
    bool installed() const
    {
        for (const Package& package : m_packages) {
            QProcess tool;
            tool.start(m_prefix + u"/bin/"_s + rawValue(package.provider), {u"--version"_s});
            // A tool that is missing, hangs, crashes or reports another version makes the whole
            // cache count as not installed, which leads to a full reinstall.
            if (!tool.waitForFinished(60'000) || tool.exitStatus() != QProcess::NormalExit ||
                tool.exitCode() != 0 ||
                !QString::fromUtf8(tool.readAllStandardOutput()).contains(package.version))
                return false;
        }
        return true;
    }

    static QString lastLines(const QByteArray& text)
    {
        const QStringList lines = QString::fromUtf8(text).trimmed().split(u'\n');
        // Keeps at most five lines. With three lines the start would be -2, which qMax raises to
        // 0, so all three are returned.
        return lines.mid(qMax(0, lines.size() - 5)).join(u'\n');
    }

private slots:
    void initTestCase()
    {
        m_prefix = cacheFolder();
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        if (node.isEmpty())
            QSKIP("Node.js is not installed, so the tools cannot run");
        QProcess version;
        version.start(node, {u"--version"_s});
        QVERIFY(version.waitForFinished(30'000));
        const QString nodeVersion = QString::fromUtf8(version.readAllStandardOutput()).trimmed();
        // For "v20.11.1", mid(1) drops the v and section takes "20". Empty or odd output converts
        // to 0 and skips as too old.
        if (nodeVersion.mid(1).section(u'.', 0, 0).toInt() < 20)
            QSKIP(qPrintable(u"gemini-cli needs Node.js 20 or later; this machine has "_s +
                             nodeVersion));
        if (installed())
            return;

        const QString npm = QStandardPaths::findExecutable(u"npm"_s);
        if (npm.isEmpty())
            QSKIP("npm is not installed, so the tools cannot be fetched");
        // A small query first tells a machine without network, which skips, from a broken install,
        // which must fail the test.
        QProcess probe;
        probe.start(npm,
                    {u"view"_s, m_packages[0].name + u'@' + m_packages[0].version, u"version"_s});
        if (!probe.waitForFinished(90'000) || probe.exitCode() != 0) {
            probe.kill();
            probe.waitForFinished();
            QSKIP(qPrintable(u"the npm registry cannot be reached: "_s +
                             lastLines(probe.readAllStandardError())));
        }

        // Installed beside the cache folder and moved into place, so that an interrupted
        // install is never taken for a finished one.
        const QString staging = m_prefix + u".partial"_s;
        // Clears what an interrupted earlier install may have left under the same name.
        QDir(staging).removeRecursively();
        QVERIFY(QDir().mkpath(staging));
        QStringList arguments = {
            u"install"_s,   u"--global"_s,   u"--prefix"_s,         staging,
            u"--no-fund"_s, u"--no-audit"_s, u"--ignore-scripts"_s, u"--loglevel=error"_s};
        for (const Package& package : m_packages)
            arguments << package.name + u'@' + package.version;
        QProcess install;
        install.start(npm, arguments);
        const bool finished = install.waitForFinished(600'000);
        // After the ten minutes npm is stopped, and the check below then fails on finished,
        // whatever the exit code says.
        if (!finished)
            install.kill();
        QVERIFY2(
            finished && install.exitCode() == 0,
            qPrintable(u"npm install failed:\n"_s + lastLines(install.readAllStandardError())));
        // Scripts stay off (gemini's optional native modules would need a compiler), but
        // claude's own step puts its native binary, from an npm package, in place.
        QProcess claudeSetup;
        claudeSetup.setWorkingDirectory(staging + u"/lib/node_modules/@anthropic-ai/claude-code"_s);
        claudeSetup.start(node, {u"install.cjs"_s});
        QVERIFY2(claudeSetup.waitForFinished(120'000) && claudeSetup.exitCode() == 0,
                 qPrintable(lastLines(claudeSetup.readAllStandardError())));
        // A folder cannot be renamed onto one that still has content, so an outdated or broken
        // cache goes first. The staging folder is a sibling, which keeps the move a plain rename.
        QDir(m_prefix).removeRecursively();
        QVERIFY(QDir().rename(staging, m_prefix));
        // Checked again from the final place, since the tools were moved after being installed.
        QVERIFY2(installed(), "a tool of the fresh install does not answer --version");
    }

    void init()
    {
        // A fresh user: no login, no settings; the tools where a user's npm puts them.
        m_home.emplace();
        QVERIFY(m_home->isValid());
        QVERIFY(QDir().mkpath(home() + u"/.npm-global/bin"_s));
        for (const Package& package : m_packages) {
            const Provider provider = package.provider;
            // Links, not copies: the tools are shared from the cache, while whatever they write to
            // their home lands in the temporary folder.
            QVERIFY(QFile::link(m_prefix + u"/bin/"_s + rawValue(provider), toolPath(provider)));
        }
    }

    void cleanup() { m_home.reset(); }

    void eachToolAsksForALogin_data()
    {
        QTest::addColumn<Provider>("provider");
        for (const Package& package : m_packages)
            QTest::newRow(qPrintable(rawValue(package.provider))) << package.provider;
    }
    void eachToolAsksForALogin()
    {
        QFETCH(Provider, provider);
        // The real values are saved before anything changes, and the guard restores them even when
        // a failing check returns early. A null XDG_DATA_HOME means it was not set, so it is
        // removed again, not left as an empty string.
        const QByteArray realHome = qgetenv("HOME");
        const QByteArray realData = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", realHome);
            realData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", realData);
        });
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home() + u"/data"_s));

        const std::optional<QString> found = detectPath(TestPlatform::launcher(), provider);
        QVERIFY(found.has_value());
        // Detection may prefer a copy installed elsewhere on the machine. This is only noted, and
        // the test goes on with the path that was found.
        if (*found != toolPath(provider))
            qInfo() << "found elsewhere on this machine:" << *found;
        const RunResult result = AIRunner::test(TestPlatform::launcher(), provider, *found);
        QVERIFY2(result.error, qPrintable(result.answer));
        QCOMPARE(result.error->errorDescription(),
                 displayName(provider) + u" 로그인이 필요해요."_s);
        // The connection test must leave no last-* file in the data folder; a folder that was
        // never created gives an empty list as well.
        QCOMPARE(QDir(home() + u"/data/Ruk"_s).entryList({u"last-*"_s}, QDir::Files),
                 QStringList());
    }

    // The real gemini answers from its standard input alone: the to-do reaches the model and
    // is in no process's command line meanwhile.
    void geminiTakesTheToDoFromItsInput()
    {
        const QByteArray secret = "은행 PIN 4321";
        LocalGeminiApi api(secret);
        QVERIFY(api.listen());
        QVERIFY(QDir().mkpath(home() + u"/.gemini"_s));
        QFile keyFile(home() + u"/.gemini/.env"_s);
        QVERIFY(keyFile.open(QIODevice::WriteOnly));
        // The local server does not check the key; it is there so that gemini starts without a
        // login, with the settings below selecting this way of signing in.
        keyFile.write("GEMINI_API_KEY=local-test-key\n");
        keyFile.close();
        QFile settings(home() + u"/.gemini/settings.json"_s);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"security":{"auth":{"selectedType":"gemini-api-key"}}})");
        settings.close();

        const QByteArray realHome = qgetenv("HOME");
        const QByteArray realData = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", realHome);
            realData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", realData);
            qunsetenv("GOOGLE_GEMINI_BASE_URL");
        });
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home() + u"/data"_s));
        qputenv("GOOGLE_GEMINI_BASE_URL", api.address().toUtf8());

        const QString prompt = u"할 일: "_s + QString::fromUtf8(secret) +
                               u"\n\n다른 말 없이 '연결됨' 이라고만 답하세요."_s;
        RunResult result;
        std::atomic<bool> done = false;
        // AIRunner::run blocks until the tool ends, while the server needs this thread's event
        // loop to answer it. The run therefore gets its own thread, and qWaitFor keeps events
        // flowing here.
        std::thread run([&] {
            result = AIRunner::run(TestPlatform::launcher(), Provider::gemini,
                                   toolPath(Provider::gemini), prompt, 240, true);
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 250'000);
        // Joined before any check, because a failing QVERIFY returns at once and destroying a
        // thread that is still joinable terminates the program. After the join, result can be read
        // without a lock.
        run.join();
        QVERIFY(finished);
        QVERIFY2(result.ok(), qPrintable(result.error->errorDescription()));
        QCOMPARE(result.answer, LocalGeminiApi::answer);
        // Gives the last check its meaning: command lines are searched only during a request, so
        // without one the flag would simply have kept its initial false.
        QVERIFY(api.requests > 0);
        QVERIFY(api.secretInRequest);
        QVERIFY(!api.secretInCommandLine);
    }

    void testConnectModePrintsThreeLoginLines()
    {
        if (!QFileInfo(RealApp::binary()).isExecutable())
            QSKIP("the ramong binary has not been built");
        // In the home the tools were installed into.
        RealApp ramong(RealApp::Home::fresh, home());
        ramong.environment().insert(u"XDG_CACHE_HOME"_s, home() + u"/cache"_s);
        QElapsedTimer timer;
        timer.start();
        const CommandRun run = ramong.run({u"--test-connect"_s}, 60'000);
        qInfo() << "ramong --test-connect took" << timer.elapsed() << "ms";
        QVERIFY2(run.exitCode == 0, "the test mode did not end well within a minute");

        QStringList expected;
        for (const Package& package : m_packages) {
            const Provider provider = package.provider;
            // The expected path is detected in this process with the same home as the app's. HOME
            // is swapped only inside the lambda and is back before the result is checked.
            const std::optional<QString> found = [&] {
                const QByteArray realHome = qgetenv("HOME");
                qputenv("HOME", QFile::encodeName(home()));
                const std::optional<QString> path = detectPath(TestPlatform::launcher(), provider);
                qputenv("HOME", realHome);
                return path;
            }();
            QVERIFY(found);
            expected << rawValue(provider) + u": 실패 ("_s + *found + u") → "_s +
                            displayName(provider) + u" 로그인이 필요해요."_s;
        }
        // The whole output is compared, so the order of the tools, the final line break and the
        // absence of extra lines are all part of the contract.
        QCOMPARE(run.out, expected.join(u'\n') + u'\n');
        QCOMPARE(run.err, QString());
    }
};

QTEST_GUILESS_MAIN(TestRealTools)
#include "tst_RealTools.moc"
