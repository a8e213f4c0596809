// A calendar home with several task lists and a calendar of events only, on both real servers:
// which lists connect offers, that it never picks one unasked, and that the chosen list is the
// one that syncs, also after the sync state is lost or the list was removed on the server.
#include "FaultyProxy.h"
#include "OnTerminal.h"
#include "SyncFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>

using namespace syncfixture;

namespace {

const QString listsDevice = QStringLiteral(RUK_SOURCE_DIR "/tests/sync/lists_device.py");

bool secretServiceHere()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

// The phone, on one list by its address in the home.
QStringList phone(const Server& server, const QStringList& command)
{
    const Run r = run(QStringLiteral("/usr/bin/python3"),
                      QStringList{listsDevice, server.url(), user, password} + command);
    if (r.exitCode != 0)
        qWarning() << "the phone failed:" << command;
    return sorted(r.output.split(u'\n', Qt::SkipEmptyParts));
}

QString dataOf(const Computer& here)
{
    return QFileInfo(here.todosPath()).path();
}

Run helperRun(const Computer& here, const QStringList& command)
{
    return run(helper, QStringList{QStringLiteral("--data"), dataOf(here)} + command,
               (password + u'\n').toUtf8(), 120000);
}

// name → address of what --lists offers
QMap<QString, QString> offered(const Computer& here, const QString& url)
{
    const Run r = helperRun(here, {QStringLiteral("--lists"), url, user});
    QMap<QString, QString> lists;
    const QJsonArray found =
        QJsonDocument::fromJson(r.output.toUtf8()).object().value(u"lists").toArray();
    for (const QJsonValue& list : found)
        lists.insert(list[u"name"].toString(), list[u"href"].toString());
    return lists;
}

// Two task lists and a calendar of events only, beside whatever the server made itself.
void makeHome(const Server& server)
{
    phone(server, {QStringLiteral("make"), QStringLiteral("personal"), QStringLiteral("개인"),
                   QStringLiteral("VTODO")});
    phone(server, {QStringLiteral("make"), QStringLiteral("work"), QStringLiteral("일"),
                   QStringLiteral("VTODO"), QStringLiteral("VEVENT")});
    phone(server, {QStringLiteral("make"), QStringLiteral("events"), QStringLiteral("일정"),
                   QStringLiteral("VEVENT")});
}

} // namespace

class TestSyncLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const QString missing = missingServers(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        if (!secretServiceHere())
            QSKIP("no Secret Service on the session bus (run under scripts/with-desktop.sh)");
    }

    void theChosenListIsTheOneThatSyncs_data() { serverRows(); }
    void theChosenListIsTheOneThatSyncs()
    {
        QFETCH(QString, kind);
        Server server(kind);
        QVERIFY(server.start());
        makeHome(server);
        Computer here;

        // Every list of to-dos, never the calendar of events. Xandikos keeps no component set:
        // every calendar of it takes every kind, to-dos too, and says so.
        const bool eventsOnly = kind == u"radicale";
        const QMap<QString, QString> lists = offered(here, server.url());
        QVERIFY2(lists.contains(u"개인"_qs) && lists.contains(u"일"_qs),
                 qPrintable(lists.keys().join(u", ")));
        QCOMPARE(lists.contains(u"일정"_qs), !eventsOnly);
        QVERIFY(lists.value(u"일"_qs).endsWith(u"/work/"_qs));

        // Several and none named, with nobody to ask: nothing stored, nothing made.
        const Run unasked = helperRun(here, {QStringLiteral("--connect"), server.url(), user});
        QCOMPARE(unasked.exitCode, 4);
        QVERIFY2(unasked.output.contains(u"목록이 여러 개"_qs) &&
                     unasked.output.contains(u"‘개인’"_qs) && unasked.output.contains(u"‘일’"_qs),
                 qPrintable(unasked.output));
        QVERIFY(!QFile::exists(dataOf(here) + u"/sync-account.json"_qs));
        QVERIFY(!phone(server, {QStringLiteral("names")}).contains(u"라몽"_qs));
        // A calendar of events is no list of to-dos, by name or by address.
        for (const QString& events :
             eventsOnly ? QStringList{u"일정"_qs, u"events/"_qs} : QStringList{}) {
            const Run refused = helperRun(here, {QStringLiteral("--connect"), server.url(), user,
                                                 QStringLiteral("--list"), events});
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.output.contains(u"목록이 없어요"_qs), qPrintable(refused.output));
        }

        // The second list, by its address as the app passes it.
        const Run chosen = helperRun(here, {QStringLiteral("--connect"), server.url(), user,
                                            QStringLiteral("--list"), lists.value(u"일"_qs)});
        QCOMPARE(chosen.exitCode, 0);
        QVERIFY2(chosen.output.contains(u"'일' 목록에 연결했어요"_qs), qPrintable(chosen.output));
        here.write({todo(u"보고서 쓰기"_qs, 1)});
        phone(server, {QStringLiteral("add"), QStringLiteral("personal"), uid(2),
                       QStringLiteral("개인 일")});
        phone(server,
              {QStringLiteral("add"), QStringLiteral("work"), uid(3), QStringLiteral("회의 준비")});
        QCOMPARE(helperRun(here, {QStringLiteral("--sync")}).exitCode, 0);
        QCOMPARE(phone(server, {QStringLiteral("list"), QStringLiteral("work")}),
                 (QStringList{u"보고서 쓰기"_qs, u"회의 준비"_qs}));
        QCOMPARE(phone(server, {QStringLiteral("list"), QStringLiteral("personal")}),
                 QStringList{u"개인 일"_qs});
        QCOMPARE(textsHere(here), (QStringList{u"보고서 쓰기"_qs, u"회의 준비"_qs}));

        // The sync state lost: the account's list still, not the home's first.
        QVERIFY(QFile::remove(here.statePath()));
        QCOMPARE(helperRun(here, {QStringLiteral("--sync")}).exitCode, 0);
        QCOMPARE(phone(server, {QStringLiteral("list"), QStringLiteral("personal")}),
                 QStringList{u"개인 일"_qs});
        QCOMPARE(textsHere(here), (QStringList{u"보고서 쓰기"_qs, u"회의 준비"_qs}));

        // The list removed on the server: made again where it was, with what this computer has;
        // nothing spills into another list.
        phone(server, {QStringLiteral("remove"), QStringLiteral("work")});
        const Run again = helperRun(here, {QStringLiteral("--sync")});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(phone(server, {QStringLiteral("list"), QStringLiteral("work")}),
                 (QStringList{u"보고서 쓰기"_qs, u"회의 준비"_qs}));
        QCOMPARE(phone(server, {QStringLiteral("list"), QStringLiteral("personal")}),
                 QStringList{u"개인 일"_qs});
        QVERIFY(offered(here, server.url()).contains(u"일"_qs));
        QCOMPARE(helperRun(here, {QStringLiteral("--disconnect")}).exitCode, 0);
    }

    // A calendar that does not say which components it takes takes them all, to-dos too; one
    // that names only events does not. Neither server leaves the set out, so a proxy answers
    // the home's listing as such a server would.
    void aCalendarWithoutAComponentSetTakesToDos()
    {
        Server server(QStringLiteral("radicale"));
        QVERIFY(server.start());
        FaultyProxy proxy(quint16(QUrl(server.url()).port()));
        const QByteArray calendar = "<resourcetype><collection/><C:calendar/></resourcetype>";
        auto member = [&](const QByteArray& href, const QByteArray& name, const QByteArray& set) {
            return "<response><href>" + href + "</href><propstat><prop>" + calendar +
                   "<displayname>" + name + "</displayname>" + set +
                   "</prop><status>HTTP/1.1 200 OK</status></propstat></response>";
        };
        const QByteArray body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<multistatus xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
            "<response><href>/alice/</href><propstat><prop><resourcetype><collection/>"
            "</resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response>" +
            member("/alice/any/", "아무거나", {}) +
            member("/alice/events/", "일정",
                   "<C:supported-calendar-component-set><C:comp name=\"VEVENT\"/>"
                   "</C:supported-calendar-component-set>") +
            member("/alice/tasks/", "할 일",
                   "<C:supported-calendar-component-set><C:comp name=\"VTODO\"/>"
                   "</C:supported-calendar-component-set>") +
            "</multistatus>";
        proxy.answerWith("supported-calendar-component-set",
                         "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml; "
                         "charset=utf-8\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
        Computer here;
        const QMap<QString, QString> lists = offered(here, proxy.url());
        QCOMPARE(lists.keys(), (QStringList{u"아무거나"_qs, u"할 일"_qs}));
        QVERIFY(lists.value(u"아무거나"_qs).endsWith(u"/alice/any/"_qs));
    }

    // "라몽" named where the home has none makes it, at an address no member has; a second
    // computer naming it joins that one instead of making another.
    void theOwnListIsMadeOnceWhenNamed()
    {
        Server server(QStringLiteral("radicale"));
        QVERIFY(server.start());
        makeHome(server);
        // An address the new list would take, held by a calendar of another name.
        phone(server, {QStringLiteral("make"), QStringLiteral("ramong"), QStringLiteral("달력"),
                       QStringLiteral("VEVENT")});
        Computer first;
        Computer second;
        for (const Computer* here : {&first, &second}) {
            const Run r = helperRun(*here, {QStringLiteral("--connect"), server.url(), user,
                                            QStringLiteral("--list"), QStringLiteral("라몽")});
            QCOMPARE(r.exitCode, 0);
        }
        QCOMPARE(int(phone(server, {QStringLiteral("names")}).count(u"라몽"_qs)), 1);
        QVERIFY(offered(first, server.url()).value(u"라몽"_qs).endsWith(u"/ramong-2/"_qs));
        first.write({todo(u"첫 컴퓨터에서"_qs, 1)});
        QCOMPARE(helperRun(first, {QStringLiteral("--sync")}).exitCode, 0);
        QCOMPARE(helperRun(second, {QStringLiteral("--sync")}).exitCode, 0);
        QCOMPARE(textsHere(second), QStringList{u"첫 컴퓨터에서"_qs});
        for (const Computer* here : {&first, &second})
            QCOMPARE(helperRun(*here, {QStringLiteral("--disconnect")}).exitCode, 0);
    }

    // At a terminal the helper asks, after the password, with numbers; a wrong answer is
    // asked again.
    void aTerminalIsAskedWhichList()
    {
        Server server(QStringLiteral("radicale"));
        QVERIFY(server.start());
        makeHome(server);
        Computer here;
        OnTerminal terminal(helper, {QStringLiteral("--data"), dataOf(here),
                                     QStringLiteral("--connect"), server.url(), user});
        QVERIFY(terminal.started());
        QVERIFY2(terminal.waitFor("비밀번호"), terminal.shown().constData());
        terminal.type((password + u'\n').toUtf8());
        QVERIFY2(terminal.waitFor("번호 ("), terminal.shown().constData());
        // The lists in the home's order, and the new list last.
        const QString question = QString::fromUtf8(terminal.shown());
        QVERIFY2(question.contains(u"개인"_qs) && question.contains(u"새 ‘라몽’ 목록 만들기"_qs) &&
                     !question.contains(u"일정"_qs),
                 qPrintable(question));
        static const QRegularExpression numberOfWork(QStringLiteral("(\\d+)\\. 일  \\("));
        const QString work = numberOfWork.match(question).captured(1);
        QVERIFY2(!work.isEmpty(), qPrintable(question));
        terminal.forget();
        terminal.type("99\n");
        QVERIFY2(terminal.waitFor("번호 ("), terminal.shown().constData());
        terminal.type(work.toUtf8() + '\n');
        const int status = terminal.waitForEnd();
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, terminal.shown().constData());
        QFile account(dataOf(here) + u"/sync-account.json"_qs);
        QVERIFY(account.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(account.readAll())
                    .object()
                    .value(u"collection")
                    .toString()
                    .endsWith(u"/work/"_qs));
        QCOMPARE(helperRun(here, {QStringLiteral("--disconnect")}).exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncLists)
#include "tst_SyncLists.moc"
