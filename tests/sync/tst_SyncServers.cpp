// Sync against real CalDAV servers that the test starts on the loopback (Radicale with a
// password file, Xandikos), with a second device that nobody here wrote (python3-caldav).
#include "SyncFixture.h"

namespace {

using namespace syncfixture;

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
        if (const QString missing = missingServers(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // One story of two devices: adds on both sides, an edit on each, the other app's own
    // properties kept byte for byte, and an edit that beats a deletion made elsewhere.
    void twoDevices_data() { serverRows(); }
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

    // After the first round only changes are asked for (sync-collection): what the phone
    // adds, edits and deletes arrives, and a round with nothing to do is one request. A token
    // the server does not take (unknown to it, or not even its form) lists everything again:
    // nothing here is deleted for it.
    void changesSinceToken_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("token");
        for (const char* kind : {"radicale", "xandikos"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::newRow(qPrintable(k + QStringLiteral(" valid"))) << k << QString();
            QTest::newRow(qPrintable(k + QStringLiteral(" unknown"))) << k << QStringLiteral("0");
            QTest::newRow(qPrintable(k + QStringLiteral(" malformed")))
                << k << QStringLiteral("not-a-token");
        }
    }
    void changesSinceToken()
    {
        QFETCH(QString, kind);
        QFETCH(QString, token);
        Server server(kind);
        QVERIFY(server.start());
        const Device phone(server.url(), password);
        Computer here;
        here.write({todo(QStringLiteral("가"), 1), todo(QStringLiteral("나"), 2),
                    todo(QStringLiteral("다"), 3)});
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        const QString first = here.state().value(u"syncToken").toString();
        QVERIFY2(!first.isEmpty(), "the server offered no sync token");
        Run r = here.sync(server.url());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(requestsOf(r), 1);

        phone({QStringLiteral("add"), QStringLiteral("phone-1"), QStringLiteral("폰")});
        phone({QStringLiteral("set"), uid(1), QStringLiteral("summary"), QStringLiteral("가가")});
        phone({QStringLiteral("delete"), uid(2)});
        if (!token.isEmpty()) {
            QJsonObject state = here.state();
            // "0": the server's own form with other digits at its end.
            const QString other =
                token == u"0" ? first.left(first.size() - 8) + QStringLiteral("00000000") : token;
            state.insert(QStringLiteral("syncToken"), other);
            here.writeState(state);
        }
        r = here.sync(server.url());
        QCOMPARE(r.exitCode, 0);
        // The changes and the two changed members fetched; a refused token costs one more
        // request (the changes from scratch), not a download of every member.
        QCOMPARE(requestsOf(r), token.isEmpty() ? 2 : 3);
        const QStringList expected{QStringLiteral("가가"), QStringLiteral("다"),
                                   QStringLiteral("폰")};
        QCOMPARE(textsHere(here), expected);
        QCOMPARE(sorted(phone.list().values()), expected);
        QVERIFY(!here.state().value(u"syncToken").toString().isEmpty());
        r = here.sync(server.url());
        QCOMPARE(requestsOf(r), 1);
    }

    // A calendar of events and to-dos: an event is fetched once, when it is new, and not
    // again by a round that lists the changes from scratch (a state without a token, as after
    // a round whose own writes could not be confirmed).
    void eventsAreFetchedOnce_data() { serverRows(); }
    void eventsAreFetchedOnce()
    {
        QFETCH(QString, kind);
        Server server(kind);
        QVERIFY(server.start());
        const Device phone(server.url(), password);
        Computer here;
        here.write({todo(QStringLiteral("가"), 1)});
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        phone({QStringLiteral("event"), QStringLiteral("event-1"), QStringLiteral("회의")});
        phone({QStringLiteral("event"), QStringLiteral("event-2"), QStringLiteral("점심")});
        phone({QStringLiteral("add"), QStringLiteral("phone-1"), QStringLiteral("폰")});
        Run r = here.sync(server.url());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(requestsOf(r), 2); // the changes, then the three new members
        QCOMPARE(textsHere(here), (QStringList{QStringLiteral("가"), QStringLiteral("폰")}));

        for (int round = 0; round < 2; ++round) {
            QJsonObject state = here.state();
            state.insert(QStringLiteral("syncToken"), QString());
            here.writeState(state);
            r = here.sync(server.url());
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(requestsOf(r), 1); // the changes from scratch; nothing fetched
            QCOMPARE(textsHere(here), (QStringList{QStringLiteral("가"), QStringLiteral("폰")}));
            QCOMPARE(sorted(phone.list().values()),
                     (QStringList{QStringLiteral("가"), QStringLiteral("폰")}));
        }
    }

    // A server that comes back empty is not "everything was deleted".
    void emptiedServerGetsEverythingBack_data() { serverRows(); }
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
    void killedAnywhereLosesAndDoublesNothing_data() { serverRows(); }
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
        // The kill moments spread over what one such round takes on this machine: fixed ones
        // all came after the end on a fast one.
        here.add(todo(QStringLiteral("잰 라운드"), 99));
        expected.append(QStringLiteral("잰 라운드"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(here.sync(server.url()).exitCode, 0);
        const int roundMs = int(qMax<qint64>(clock.elapsed(), 20));

        int killed = 0;
        for (int round = 1; round <= 20; ++round) {
            here.add(todo(QStringLiteral("라운드 %1").arg(round), 100 + round));
            expected.append(QStringLiteral("라운드 %1").arg(round));
            if (round % 4 == 0) {
                phone({QStringLiteral("add"), QStringLiteral("phone-%1").arg(round),
                       QStringLiteral("폰 %1").arg(round)});
                expected.append(QStringLiteral("폰 %1").arg(round));
            }
            killed += here.syncKilledAfter(server.url(), 5 + round * roundMs / 21);
        }
        // Else the rounds prove nothing.
        QVERIFY2(killed > 0, "no sync was killed before its end");
        // A kill inside Qt's own lock-file handling (after it made todos.lock, or the
        // .rmlock it takes to clear a stale one, and before the pid is in it) leaves a lock that
        // only its stale time (30 s) frees: the sync says the file is being written and writes
        // nothing. That is waited out; what counts here is that nothing is lost or doubled.
        Run last = here.sync(server.url());
        const QDeadlineTimer staleTime(40000);
        while (last.exitCode != 0 && last.output.contains(QStringLiteral("할 일 파일을 쓰는 중")) &&
               !staleTime.hasExpired()) {
            QTest::qWait(2000);
            last = here.sync(server.url());
        }
        QVERIFY2(last.exitCode == 0, qPrintable(last.output));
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
    void failuresChangeNothing_data() { serverRows(); }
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
