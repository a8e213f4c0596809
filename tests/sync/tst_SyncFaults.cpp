// Sync through a network that fails in the middle of a round: a proxy between the helper and
// a real server breaks one request at another point each round. Nothing is lost or doubled,
// and the next clean round brings both sides together.
#include "FaultyProxy.h"
#include "SyncFixture.h"

namespace {

using namespace syncfixture;
using Fault = FaultyProxy::Fault;

// A collection's report set without sync-collection, as a server without it answers.
const QByteArray withoutTheReport = [] {
    const QByteArray body =
        "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
        "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:response><d:href>/</d:href><d:propstat>"
        "<d:prop><d:supported-report-set><d:supported-report><d:report><c:calendar-query/>"
        "</d:report></d:supported-report><d:supported-report><d:report><c:calendar-multiget/>"
        "</d:report></d:supported-report></d:supported-report-set></d:prop>"
        "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
    return "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml; charset=utf-8\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}();

struct Break {
    const char* name;
    QByteArray needle;
    int nth;
    Fault fault;
};

} // namespace

class TestSyncFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString missing = missingServers(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // Round after round both sides change something, and one request of the sync is broken
    // at another point each time. After the broken round the file is either as it was or the
    // whole merged result, never doubled; the next clean round brings both sides together.
    void brokenMidRound_data() { serverRows(); }
    void brokenMidRound()
    {
        QFETCH(QString, kind);
        Server server(kind);
        QVERIFY(server.start());
        FaultyProxy proxy(quint16(QUrl(server.url()).port()));
        const Device phone(server.url(), password);
        Computer here;
        QMap<int, QString> made; // what a person made, by to-do number
        QList<Todo> first;
        for (int n = 1; n <= 30; ++n) {
            made.insert(n, QStringLiteral("할 일 %1").arg(n));
            first.append(todo(made.value(n), n));
        }
        here.write(first);
        QCOMPARE(here.sync(proxy.url()).exitCode, 0);

        const QList<Break> breaks{
            {"PUT cut off while sent", "PUT ", 1, Fault::DropRequest},
            {"PUT stored, its answer lost", "PUT ", 1, Fault::DropAnswer},
            {"PUT answered 500", "PUT ", 2, Fault::Answer500},
            {"PUT answer stalled", "PUT ", 2, Fault::StallAnswer},
            {"changes cut off in their body", "sync-collection", 1, Fault::DropAnswer},
            {"changes stalled", "sync-collection", 1, Fault::StallAnswer},
            {"changes answered 500", "sync-collection", 1, Fault::Answer500},
            {"fetch cut off in its body", "calendar-multiget", 1, Fault::DropAnswer},
            {"DELETE answered 500", "DELETE ", 1, Fault::Answer500},
            {"check after the writes cut off", "sync-collection", 2, Fault::DropAnswer},
        };
        int round = 0;
        for (const Break& b : breaks) {
            ++round;
            const QByteArray name = QByteArray(b.name);
            // Here: one added, one edited, one deleted. There: one added, one edited.
            QList<Todo> todos = here.todos();
            const Todo added = todo(QStringLiteral("여기 새 %1").arg(round), 100 + round);
            todos.prepend(added);
            for (Todo& t : todos) {
                if (t.text == made.value(round))
                    t.text = made[round] = made.value(round) + QStringLiteral(" 고침");
            }
            todos.removeIf([&](const Todo& t) { return t.text == made.value(10 + round); });
            here.write(todos);
            made.insert(100 + round, added.text);
            made.remove(10 + round);
            QMap<int, QString> local = made;
            phone({QStringLiteral("add"), QStringLiteral("phone-%1").arg(round),
                   QStringLiteral("폰 %1").arg(round)});
            phone({QStringLiteral("set"), uid(20 + round), QStringLiteral("summary"),
                   QStringLiteral("폰이 고친 %1").arg(20 + round)});
            made.insert(200 + round, QStringLiteral("폰 %1").arg(round));
            made.insert(20 + round, QStringLiteral("폰이 고친 %1").arg(20 + round));

            proxy.breakRequest(b.needle, b.nth, b.fault);
            const bool stalls = b.fault == Fault::StallAnswer;
            here.sync(proxy.url(), password, 120, stalls ? 4 : 30);
            QVERIFY2(proxy.hit(), b.name);
            proxy.breakRequest({}, 0, Fault::None);
            QVERIFY2(nothingDoubled(here), b.name);
            const QStringList texts = textsHere(here);
            QVERIFY2(texts == sorted(local.values()) || texts == sorted(made.values()),
                     (name + ": " + texts.join(u", ").toUtf8()).constData());

            const Run clean = here.sync(proxy.url());
            QVERIFY2(clean.exitCode == 0, (name + ": " + clean.output.toUtf8()).constData());
            QCOMPARE(textsHere(here), sorted(made.values()));
            QCOMPARE(sorted(phone.list().values()), sorted(made.values()));
        }
    }

    void withoutSyncCollection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Fault>("refusal");
        QTest::addColumn<bool>("offered"); // what its supported-report-set says
        for (const char* kind : {"radicale", "xandikos"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s, refused with 501", kind) << k << Fault::Answer501 << true;
            QTest::addRow("%s, 500 and not offered", kind) << k << Fault::Answer500 << false;
            QTest::addRow("%s, 500 but offered", kind) << k << Fault::Answer500 << true;
        }
    }

    // A server without sync-collection (every such REPORT refused): each round lists the
    // to-dos' ETags instead and fetches the changed ones, and adds, edits and deletions there
    // still arrive here. One
    // that turned the report down for good is not asked for it again in the next rounds, but
    // a day later; a 500 from a server that names the report is a passing fault, and the next
    // round asks again.
    void withoutSyncCollection()
    {
        QFETCH(QString, kind);
        QFETCH(Fault, refusal);
        QFETCH(bool, offered);
        Server server(kind);
        QVERIFY(server.start());
        FaultyProxy proxy(quint16(QUrl(server.url()).port()));
        proxy.breakRequest("sync-collection", 0, refusal);
        if (!offered)
            proxy.answerWith("supported-report-set", withoutTheReport);
        const Device phone(server.url(), password);
        Computer here;
        here.write({todo(QStringLiteral("가"), 1), todo(QStringLiteral("나"), 2),
                    todo(QStringLiteral("다"), 3)});
        QCOMPARE(here.sync(proxy.url()).exitCode, 0);
        QVERIFY(proxy.hit());
        QVERIFY(here.state().value(u"syncToken").toString().isEmpty());
        const bool turnedDown = refusal == Fault::Answer501 || !offered;

        phone({QStringLiteral("add"), QStringLiteral("phone-1"), QStringLiteral("폰")});
        phone({QStringLiteral("set"), uid(1), QStringLiteral("summary"), QStringLiteral("가가")});
        phone({QStringLiteral("delete"), uid(2)});
        proxy.forgetRequests();
        const Run r = here.sync(proxy.url());
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        const QStringList expected{QStringLiteral("가가"), QStringLiteral("다"),
                                   QStringLiteral("폰")};
        QCOMPARE(textsHere(here), expected);
        QCOMPARE(sorted(phone.list().values()), expected);
        // The to-dos' ETags and the two changed ones fetched; after a passing fault also the
        // report asked again, and its report set.
        QCOMPARE(proxy.seen("sync-collection"), turnedDown ? 0 : 1);
        QCOMPARE(requestsOf(r), turnedDown ? 2 : 4);
        QCOMPARE(proxy.seen(uid(1).toLatin1()), 1); // the edited one fetched
        QCOMPARE(proxy.seen(uid(3).toLatin1()), 0); // the unchanged one not
        if (!turnedDown)
            return;

        // A day later the server is asked again; this one now takes the report.
        QJsonObject state = here.state();
        state.insert(QStringLiteral("withoutSyncCollectionSince"),
                     QDateTime::currentDateTimeUtc().addSecs(-25 * 3600).toString(Qt::ISODate));
        here.writeState(state);
        proxy.breakRequest({}, 0, Fault::None);
        proxy.answerWith({}, {});
        phone({QStringLiteral("add"), QStringLiteral("phone-2"), QStringLiteral("폰 둘")});
        QCOMPARE(here.sync(proxy.url()).exitCode, 0);
        QVERIFY(!here.state().value(u"syncToken").toString().isEmpty());
        QVERIFY(!here.state().contains(u"withoutSyncCollectionSince"));
        QVERIFY(textsHere(here).contains(QStringLiteral("폰 둘")));
    }
};

QTEST_GUILESS_MAIN(TestSyncFaults)
#include "tst_SyncFaults.moc"
