#include "platform/linux/SingleInstance.h"

#include "RealApp.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <atomic>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QList<QByteArray> lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> result = file.readAll().split('\n');
    result.removeAll(QByteArray());
    return result;
}

int openDescriptors(qint64 pid)
{
    return int(
        QDir(u"/proc/%1/fd"_s.arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// The soft and hard limit on open files, as /proc shows them for the process.
QList<QByteArray> fileLimits(qint64 pid)
{
    for (const QByteArray& line : lines(u"/proc/%1/limits"_s.arg(pid))) {
        if (line.startsWith("Max open files"))
            return line.mid(14).simplified().split(' ').mid(0, 2);
    }
    return {};
}

} // namespace

// Real copies of ramong sharing one temporary runtime folder.
class TestSingleInstance : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<RealApp>> m_copies;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString runtimeDir() const { return path(u"run"_s); }
    QString socketPath() const { return runtimeDir() + u"/ramong/instance.sock"_s; }
    QString forwardLog() const { return path(u"forwarded.jsonl"_s); }
    QString alertLog() const { return path(u"alerts.jsonl"_s); }

    // A copy, not started yet, in the home of that name below the test's folder: each copy
    // gets its own, so a second start that touched data would show there. All share one
    // runtime folder.
    RealApp& copy(const QString& home = u"home"_s,
                  const std::function<void(QProcessEnvironment&)>& adjust = {})
    {
        auto& app =
            *m_copies.emplace_back(std::make_unique<RealApp>(RealApp::Home::fresh, path(home)));
        QProcessEnvironment& env = app.environment();
        env.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"RUK_TEST_FORWARD_LOG"_s, forwardLog());
        env.insert(u"RUK_TEST_ALERT_LOG"_s, alertLog());
        env.insert(u"RUK_TEST_ALERT_AUTOCLOSE_MS"_s, u"300"_s);
        if (adjust)
            adjust(env);
        return app;
    }

    RealApp* start(const QStringList& arguments = {}, const QString& home = u"home"_s,
                   const std::function<void(QProcessEnvironment&)>& adjust = {})
    {
        RealApp& app = copy(home, adjust);
        if (!app.launch(arguments))
            qWarning("a copy did not start");
        return &app;
    }

    // The same, run as the user nobody.
    RealApp* startAsNobody(const QStringList& arguments, const QString& home)
    {
        RealApp& app = copy(home);
        if (!app.launchThrough(u"setpriv"_s,
                               {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s},
                               arguments))
            qWarning("a copy did not start");
        return &app;
    }

    // Whether nobody may run the binary here at all.
    static bool reachableByNobody()
    {
        QProcess check;
        check.start(u"setpriv"_s, {u"--reuid=65534"_s, u"test"_s, u"-x"_s, RealApp::binary()});
        return check.waitForFinished(5000) && check.exitCode() == 0;
    }

    // The running copy confirms receipt before it acts, so its log line can follow the
    // confirmation by a moment.
    QList<QByteArray> forwarded(qsizetype expected) const
    {
        static_cast<void>(
            QTest::qWaitFor([&] { return lines(forwardLog()).size() >= expected; }, 5000));
        return lines(forwardLog());
    }

    bool listening() const
    {
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        return probe.waitForConnected(200);
    }

    RealApp* startPrimary()
    {
        RealApp* app = start();
        if (!QTest::qWaitFor([&] { return listening(); }, 10000))
            return nullptr;
        return app;
    }

    static bool finishedCleanly(RealApp* app) { return app->exits(20000) && app->exitCode() == 0; }

    // Sends raw bytes as a client would; true when the running copy acknowledged them.
    bool sendRaw(const QByteArray& bytes, bool* droppedUs = nullptr)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(2000))
            return false;
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        bool acked = false;
        if (socket.waitForReadyRead(5000))
            acked = socket.read(1) == "\x01";
        if (droppedUs)
            *droppedUs = socket.state() == QLocalSocket::UnconnectedState ||
                         socket.waitForDisconnected(5000);
        return acked;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(runtimeDir()));
        QVERIFY(QFile::setPermissions(runtimeDir(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void cleanup()
    {
        m_copies.clear();
        m_dir.reset();
    }

    void plainSecondStartShowsTheAlertAndLeavesTheRunningCopyAlone()
    {
        RealApp* primary = startPrimary();
        QVERIFY(primary);
        QVERIFY(QFileInfo(runtimeDir() + u"/ramong"_s).permissions() ==
                (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                 QFile::WriteUser | QFile::ExeUser));

        RealApp* second = start({}, u"second-home"_s);
        QVERIFY(finishedCleanly(second));

        const QList<QByteArray> alerts = lines(alertLog());
        QCOMPARE(alerts.size(), 1);
        const QJsonObject alert = QJsonDocument::fromJson(alerts.first()).object();
        QCOMPARE(alert[u"visible"_s].toBool(), true);
        QCOMPARE(alert[u"title"_s].toString(), u"라몽"_s);
        QCOMPARE(alert[u"text"_s].toString(), u"라몽 실행 중"_s);
        QCOMPARE(alert[u"informativeText"_s].toString(),
                 u"할 일과 예약을 보호하려고 라몽은 하나만 실행되며, 이미 트레이에서 실행 중인 "
                 u"라몽의 할 일 창을 열 수 있습니다."_s);
        // It offers what the running copy can do, not a quit it has no button for.
        QStringList buttons;
        for (const QJsonValue& button : alert[u"buttons"_s].toArray())
            buttons.append(button.toString());
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"닫기"_s, u"할 일 창 열기"_s}));
        QCOMPARE(alert[u"defaultButton"_s].toString(), u"할 일 창 열기"_s);
        // Wide enough for the sentence to take one or two lines, not four.
        QVERIFY(alert[u"width"_s].toInt() >= 440);

        QVERIFY(lines(forwardLog()).isEmpty());
        QVERIFY(QDir(path(u"second-home"_s)).isEmpty());
        QVERIFY(primary->isRunning());
        QVERIFY(listening());
    }

    void alertOnX11IsAnsweredByARealKeyPress()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs an X server and xdotool");
        RealApp* primary = startPrimary();
        QVERIFY(primary);

        RealApp* second = start({}, u"second-home"_s, [](QProcessEnvironment& env) {
            env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
            env.remove(u"RUK_TEST_ALERT_AUTOCLOSE_MS"_s);
        });

        QVERIFY(second->isRunning());
        const QString window = second->waitForWindow(u"^라몽$"_s);
        QVERIFY2(!window.isEmpty(), "the alert window did not appear");
        QVERIFY2(!second->process().waitForFinished(300), "the alert did not wait for the user");
        xdotool({u"windowfocus"_s, u"--sync"_s, window});
        xdotool({u"key"_s, u"Return"_s});
        QVERIFY(finishedCleanly(second));
        QVERIFY(primary->isRunning());
        // Return takes the default answer: the running copy is asked to open its popup.
        const QList<QByteArray> received = forwarded(1);
        QCOMPARE(received.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(received.first()).array().toVariantList(),
                 QVariantList{u"--show-popover"_s});
    }

    void secondStartHandsOverItsArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("handsOff");

        QTest::newRow("link") << QStringList{u"ramong://connect?provider=claude&path=/x"_s} << true;
        QTest::newRow("link, scheme in capitals")
            << QStringList{u"RAMONG://connect?provider=codex"_s} << true;
        QTest::newRow("short scheme, mixed case") << QStringList{u"Ruk://connect"_s} << true;
        QTest::newRow("show popover") << QStringList{u"--show-popover"_s} << true;
        QTest::newRow("remind now") << QStringList{u"--remind-now"_s} << true;
        QTest::newRow("onboarding") << QStringList{u"--onboarding"_s} << true;
        QTest::newRow("blanks, Korean, newlines, empty and other arguments kept in order")
            << QStringList{u"first arg"_s,
                           u"ramong://connect?provider=gemini&path=/home/사용자/my tools/gemini"_s,
                           u"두 줄\n짜리"_s,
                           QString(),
                           u"--remind-now"_s,
                           u"\"quoted\" \\ back"_s}
            << true;
        QTest::newRow("link scheme not at the start")
            << QStringList{u"x ramong://connect"_s} << false;
        QTest::newRow("other scheme") << QStringList{u"https://connect"_s} << false;
    }

    void secondStartHandsOverItsArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, handsOff);
        RealApp* primary = startPrimary();
        QVERIFY(primary);

        QVERIFY(finishedCleanly(start(arguments, u"second-home"_s)));

        const QList<QByteArray> received = forwarded(handsOff ? 1 : 0);
        if (handsOff) {
            QCOMPARE(received.size(), 1);
            QCOMPARE(QJsonDocument::fromJson(received.first()).array().toVariantList(),
                     QVariant(arguments).toList());
            QVERIFY(lines(alertLog()).isEmpty());
        } else {
            QVERIFY(received.isEmpty());
            QCOMPARE(lines(alertLog()).size(), 1);
        }
        QVERIFY(primary->isRunning());
    }

    void receiptIsConfirmedWhileTheRunningCopyWaitsForTheUser()
    {
        // Acting on a link may wait for the user's answer to a confirmation; the later start
        // must still learn at once that its arguments arrived, and so show no alert.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", runtime); });
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
        SingleInstance running(path(u"data"_s));
        QCOMPARE(running.claim(), SingleInstance::Role::primary);

        std::atomic<int> confirmed{-1};
        QStringList received;
        connect(&running, &SingleInstance::argumentsReceived, this,
                [&](const QStringList& arguments) {
                    received = arguments;
                    QEventLoop modal; // as a dialog's exec() runs one
                    QTimer poll;
                    connect(&poll, &QTimer::timeout, &modal, [&] {
                        if (confirmed != -1)
                            modal.quit();
                    });
                    poll.start(10);
                    QTimer::singleShot(8000, &modal, &QEventLoop::quit);
                    modal.exec();
                });
        std::thread later([&] {
            SingleInstance instance(path(u"data"_s));
            confirmed = instance.forward({u"ramong://connect?provider=claude"_s}) ? 1 : 0;
        });
        const bool answered = QTest::qWaitFor([&] { return confirmed != -1; }, 15000);
        later.join();
        QVERIFY(answered);
        QCOMPARE(confirmed.load(), 1);
        QCOMPARE(received, QStringList{u"ramong://connect?provider=claude"_s});
    }

    void socketLeftByAKilledCopyDoesNotBlockTheNextStart()
    {
        RealApp* crashed = startPrimary();
        QVERIFY(crashed);
        crashed->process().kill();
        QVERIFY(crashed->process().waitForFinished(5000));
        QVERIFY(QFileInfo::exists(socketPath()));
        QVERIFY(!listening());

        RealApp* next = startPrimary();
        QVERIFY(next);
        QVERIFY(finishedCleanly(start({u"--show-popover"_s}, u"second-home"_s)));
        QCOMPARE(forwarded(1).size(), 1);
        QVERIFY(next->isRunning());
    }

    void copiesStartedTogetherLeaveExactlyOneRunning()
    {
        constexpr int copies = 5;
        QList<RealApp*> started;
        for (int i = 0; i < copies; ++i)
            started.append(start());

        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::count_if(started.begin(), started.end(),
                                     [](RealApp* app) { return !app->isRunning(); }) == copies - 1;
            },
            30000));
        // Fixed on purpose: the one left must keep running, not follow the others out.
        QTest::qWait(500);
        QList<RealApp*> running;
        for (RealApp* app : started) {
            if (app->isRunning())
                running.append(app);
            else
                QCOMPARE(app->exitCode(), 0);
        }
        QCOMPARE(running.size(), 1);
        QCOMPARE(lines(alertLog()).size(), copies - 1);
        QVERIFY(listening());
    }

    void foreignMessagesAreDroppedWithoutHarm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        auto header = [](quint32 size) {
            QByteArray bytes(4, Qt::Uninitialized);
            qToBigEndian(size, bytes.data());
            return bytes;
        };
        QTest::newRow("announces 4 GiB") << header(0xFFFFFFFFu) + QByteArray(1000, 'x');
        QTest::newRow("one byte over the bound")
            << header(SingleInstance::maxMessageSize + 1) +
                   QByteArray(SingleInstance::maxMessageSize + 1, ' ');
        QTest::newRow("not JSON") << header(5) + "hello";
        QTest::newRow("object, not array") << header(8) + "{\"a\":1}";
        QTest::newRow("array with a number") << header(9) + "[\"a\", 1]";
        QTest::newRow("half a header") << QByteArray("\0\0", 2);
        QTest::newRow("body shorter than announced") << header(100) + "[\"a\"]";
        QTest::newRow("silent") << QByteArray();
    }

    void foreignMessagesAreDroppedWithoutHarm()
    {
        QFETCH(QByteArray, bytes);
        RealApp* primary = startPrimary();
        QVERIFY(primary);

        bool dropped = false;
        QVERIFY(!sendRaw(bytes, &dropped));
        QVERIFY(dropped);
        QVERIFY(lines(forwardLog()).isEmpty());
        QVERIFY(primary->isRunning());

        // A good message right after still gets through.
        QVERIFY(sendRaw(SingleInstance::encodeMessage({u"--remind-now"_s})));
        QCOMPARE(forwarded(1), QList<QByteArray>{"[\"--remind-now\"]"});
    }

    void clientOfAnotherUserIsDropped()
    {
        // Root passes the folder and socket permissions, so only the peer check stops it.
        if (::geteuid() != 0 || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("needs root and setpriv to run the copy as another user");
        const uid_t nobody = 65534;
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        QVERIFY(::chown(QFile::encodeName(runtimeDir()).constData(), nobody, nobody) == 0);
        // Its lock goes into its own data folder.
        QVERIFY(QDir().mkpath(path(u"home"_s)));
        QVERIFY(::chown(QFile::encodeName(path(u"home"_s)).constData(), nobody, nobody) == 0);
        QFile(forwardLog()).open(QIODevice::WriteOnly);
        QVERIFY(::chown(QFile::encodeName(forwardLog()).constData(), nobody, nobody) == 0);
        if (!reachableByNobody())
            QSKIP("the binary is out of reach of another user here");

        RealApp* primary = startAsNobody({}, u"home"_s);
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(socketPath()); }, 10000));

        bool dropped = false;
        QVERIFY(!sendRaw(SingleInstance::encodeMessage({u"--remind-now"_s}), &dropped));
        QVERIFY(dropped);
        QVERIFY(primary->isRunning());
        QVERIFY(lines(forwardLog()).isEmpty());

        QVERIFY(finishedCleanly(startAsNobody({u"--show-popover"_s}, u"home"_s)));
        QCOMPARE(forwarded(1), QList<QByteArray>{"[\"--show-popover\"]"});
    }

    // Where another user made the socket folder (as anyone can in /tmp) and listens there, that
    // listener is no copy of ours: this start neither hands it our arguments nor gives way.
    void listenerOfAnotherUserIsNoRunningCopy()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("needs root and setpriv to run a copy as another user");
        const uid_t nobody = 65534;
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        QVERIFY(::chown(QFile::encodeName(runtimeDir()).constData(), nobody, nobody) == 0);
        QVERIFY(QDir().mkpath(path(u"theirs"_s)));
        QVERIFY(::chown(QFile::encodeName(path(u"theirs"_s)).constData(), nobody, nobody) == 0);
        if (!reachableByNobody())
            QSKIP("the binary is out of reach of another user here");
        RealApp* theirs = startAsNobody({}, u"theirs"_s);
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(socketPath()); }, 10000));

        RealApp* ours = start({u"--show-popover"_s}, u"ours"_s);
        // Fixed on purpose: it must not give way to their listener, so it is still running.
        QVERIFY(!ours->process().waitForFinished(2000));
        QVERIFY(lines(alertLog()).isEmpty());
        QVERIFY(lines(forwardLog()).isEmpty());
        QVERIFY(theirs->isRunning());
    }

    void messageAtTheBoundIsAccepted()
    {
        RealApp* primary = startPrimary();
        QVERIFY(primary);
        // The body ["…"] is the argument plus four bytes.
        const QString argument(SingleInstance::maxMessageSize - 4, u'a');
        const QByteArray message = SingleInstance::encodeMessage({argument});
        QCOMPARE(message.size(), 4 + SingleInstance::maxMessageSize);
        QVERIFY(sendRaw(message));
        QCOMPARE(forwarded(1).size(), 1);
    }

    void runtimeFolderIsMadePrivateOrRefused()
    {
        // A folder of ours with loose permissions is tightened.
        const QByteArray folder = QFile::encodeName(runtimeDir() + u"/ramong"_s);
        QVERIFY(::mkdir(folder.constData(), 0777) == 0);
        QVERIFY(::chmod(folder.constData(), 0777) == 0);
        RealApp* primary = startPrimary();
        QVERIFY(primary);
        struct stat info {};
        QVERIFY(::stat(folder.constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
    }

    // Without a runtime folder the socket goes beside the lock, in the user's own data folder:
    // a folder in /tmp that anybody may make first would turn every hand-off off.
    void withoutRuntimeFolderTheDataFolderServes_data()
    {
        QTest::addColumn<bool>("tmpNameTaken");
        QTest::newRow("nothing in /tmp") << false;
        QTest::newRow("the /tmp name taken first") << true;
    }
    void withoutRuntimeFolderTheDataFolderServes()
    {
        QFETCH(bool, tmpNameTaken);
        const QString taken = u"/tmp/ramong-%1"_s.arg(::geteuid());
        bool madeHere = false;
        if (tmpNameTaken && !QFileInfo::exists(taken)) {
            QFile squatter(taken);
            madeHere = squatter.open(QIODevice::WriteOnly);
            QVERIFY(madeHere);
        }
        const auto removeSquatter = qScopeGuard([&] {
            if (madeHere)
                QFile::remove(taken);
        });
        const auto noRuntime = [](QProcessEnvironment& env) { env.remove(u"XDG_RUNTIME_DIR"_s); };
        const QString socket = path(u"home/data/Ruk/instance.sock"_s);

        RealApp* primary = start({}, u"home"_s, noRuntime);
        QVERIFY(QTest::qWaitFor(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(socket);
                return probe.waitForConnected(200);
            },
            10000));
        struct stat info {};
        QVERIFY(::lstat(QFile::encodeName(path(u"home/data/Ruk"_s)).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, 0700u);

        QVERIFY(finishedCleanly(start({u"--onboarding"_s}, u"home"_s, noRuntime)));
        QCOMPARE(forwarded(1), QList<QByteArray>{"[\"--onboarding\"]"});
        QVERIFY(lines(alertLog()).isEmpty());
        QVERIFY(primary->isRunning());
    }

    // Idle clients beyond a handful are closed at once, so they cannot use up the running
    // copy's descriptors (with 1,024 of them, a window shown then hung it for good), and a
    // later start still gets through while they hold on. The copy starts with the usual soft
    // limit and raises it to the hard one.
    void idleClientsCannotUseUpTheRunningCopysDescriptors()
    {
        rlimit own{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &own) == 0);
        if (own.rlim_max < 2048)
            QSKIP("the hard limit on open files is too low for 1,100 clients here");
        const rlimit before = own;
        own.rlim_cur = own.rlim_max;
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &own) == 0);
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &before); });

        RealApp* primary = &copy();
        primary->process().setChildProcessModifier([] {
            const rlimit usual{1024, 2048};
            ::setrlimit(RLIMIT_NOFILE, &usual);
        });
        QVERIFY(primary->launch());
        QVERIFY(QTest::qWaitFor([&] { return listening(); }, 10000));
        QCOMPARE(fileLimits(primary->pid()), (QList<QByteArray>{"2048", "2048"}));

        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(socketPath());
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        std::vector<int> idle;
        const auto closeIdle = qScopeGuard([&] {
            for (const int fd : idle)
                ::close(fd);
        });
        for (int i = 0; i < 1100; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(fd >= 0);
            idle.push_back(fd);
            QVERIFY(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                    0);
        }
        const auto closedByTheCopy = [&] {
            int closed = 0;
            for (const int fd : idle) {
                pollfd entry{fd, POLLIN, 0};
                char byte = 0;
                if (::poll(&entry, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0)
                    ++closed;
            }
            return closed;
        };
        int most = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                most = std::max(most, openDescriptors(primary->pid()));
                return closedByTheCopy() >= 1100 - SingleInstance::maxConnections;
            },
            10000));
        QVERIFY2(most < 300, qPrintable(QString::number(most)));

        QVERIFY(finishedCleanly(start({u"--remind-now"_s})));
        QCOMPARE(forwarded(1), QList<QByteArray>{"[\"--remind-now\"]"});
        QVERIFY(primary->isRunning());
    }

    void symlinkedRuntimeFolderIsNotUsed()
    {
        // Someone else's folder behind a link must not receive our socket.
        QVERIFY(QDir().mkpath(path(u"elsewhere"_s)));
        QVERIFY(QFile::link(path(u"elsewhere"_s), runtimeDir() + u"/ramong"_s));
        RealApp* first = start();
        QVERIFY(first->isRunning());
        // Fixed on purpose: nothing may appear behind the link, and no socket comes to wait for.
        QTest::qWait(1500);
        QVERIFY(QDir(path(u"elsewhere"_s)).isEmpty());
        // Nothing can be handed over, but the lock still keeps a second copy out, and what
        // could not be handed over is said on standard error.
        RealApp& second = copy();
        second.keepOutput();
        QVERIFY(second.launch({u"--show-popover"_s}));
        QVERIFY(finishedCleanly(&second));
        QCOMPARE(second.errors().section(u'\n', 0, 0),
                 u"라몽: 실행 중인 라몽에 넘기지 못했어요: --show-popover"_s);
        QVERIFY(first->isRunning());
        QCOMPARE(lines(alertLog()).size(), 1);
    }

    // The lock lives in the user's data folder, so no runtime folder, whether another start's
    // own or one that another user prepared, lets a second copy of the same user run beside
    // the first and write the same to-do file.
    void secondCopyIsRefusedWhateverTheRuntimeFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // of the second start; empty: unset
        QTest::newRow("another runtime folder") << u"run-2"_s;
        QTest::newRow("no runtime folder") << QString();
        QTest::newRow("runtime folder of another user's making") << u"run-theirs"_s;
    }

    void secondCopyIsRefusedWhateverTheRuntimeFolder()
    {
        QFETCH(QString, runtime);
        RealApp* primary = startPrimary();
        QVERIFY(primary);
        if (runtime == u"run-theirs"_s) {
            // A "ramong" folder made there in advance, open to all: we never use it.
            QVERIFY(QDir().mkpath(path(runtime) + u"/ramong"_s));
            QVERIFY(::chmod(QFile::encodeName(path(runtime) + u"/ramong"_s).constData(), 0777) ==
                    0);
            QVERIFY(QFile::link(path(u"elsewhere"_s), path(runtime) + u"/ramong/instance.sock"_s));
        }
        const auto otherRuntime = [&](QProcessEnvironment& env) {
            if (runtime.isEmpty()) {
                env.remove(u"XDG_RUNTIME_DIR"_s);
                return;
            }
            QDir().mkpath(path(runtime));
            env.insert(u"XDG_RUNTIME_DIR"_s, path(runtime));
        };

        QVERIFY(finishedCleanly(start({}, u"home"_s, otherRuntime)));

        QCOMPARE(lines(alertLog()).size(), 1);
        QVERIFY(primary->isRunning());
    }

    // A link too long for one hand-off is not lost behind the "running" alert: the later
    // start says why on standard error and fails.
    void linkTooLongForTheHandOffIsReported()
    {
        RealApp* primary = startPrimary();
        QVERIFY(primary);
        const QString link = u"ramong://connect?provider=claude&path=/"_s +
                             QString(SingleInstance::maxMessageSize, u'a') + u"/claude"_s;
        RealApp& second = copy(u"second-home"_s);
        second.keepOutput();
        QVERIFY(second.launch({link}));
        QVERIFY(second.exits(20000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(second.errors(),
                 u"라몽: 연결 링크가 너무 길어서 실행 중인 라몽에 넘기지 못했어요.\n"_s);
        QVERIFY(lines(alertLog()).isEmpty());
        QVERIFY(lines(forwardLog()).isEmpty());
        QVERIFY(primary->isRunning());
    }

    // Unguarded, a copy could write the same to-do file as another; with no file to read it
    // says so, in an alert too, and stops.
    void copyThatCannotTakeTheLockDoesNotRun()
    {
        QFile blocker(path(u"not-a-folder"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RealApp& app = copy(u"home"_s, [&](QProcessEnvironment& env) {
            env.insert(u"XDG_DATA_HOME"_s, blocker.fileName());
        });
        app.keepOutput();
        QVERIFY(app.launch());
        QVERIFY(app.exits(20000));
        QCOMPARE(app.exitCode(), 1);
        // The alert's platform may add lines of its own after ours.
        QVERIFY(app.errors().startsWith(u"라몽: %1/Ruk 폴더에 잠금 파일을 만들 수 없어서 시작하지 "
                                        u"않았어요.\n"_s.arg(blocker.fileName())));
        QVERIFY(!listening());
        const QList<QByteArray> alerts = lines(alertLog());
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(QString::fromUtf8(alerts.first()).contains(u"할 일 파일도 읽을 수 없어서"_s),
                 alerts.first().constData());
    }

    // The user's data folder, which holds the lock, is private, and so is the lock.
    void dataFolderIsPrivate()
    {
        QVERIFY(startPrimary());
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path(u"home/data/Ruk"_s)).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        QVERIFY(::stat(QFile::encodeName(path(u"home/data/Ruk/instance.lock"_s)).constData(),
                       &info) == 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
