// `ramong --add` and `--list` from a terminal, with and without a running copy, and the
// lock that keeps a direct write from losing another writer's save.
#include "AnotherWriter.h"
#include "CommandRun.h"
#include "RealApp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

CommandRun ramong(const RealApp& app, const QStringList& arguments)
{
    return app.run(arguments, 30000);
}

std::optional<QJsonObject> todoWithText(const QJsonArray& todos, const QString& text)
{
    for (const QJsonValue& value : todos)
        if (value.toObject().value(u"text"_s).toString() == text)
            return value.toObject();
    return std::nullopt;
}

QJsonObject plainTodo(const QString& text)
{
    return {{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {u"text"_s, text},
            {u"createdAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {u"done"_s, false}};
}

} // namespace

class TestCommandLineApp : public QObject {
    Q_OBJECT

private slots:
    void addThenList_data()
    {
        QTest::addColumn<bool>("appRuns");
        QTest::newRow("no copy runs: the file directly") << false;
        QTest::newRow("a copy runs: handed to it") << true;
    }

    // The composer's phrase rules, the same line in the list, and the to-do in the file with
    // its reminder at 9:00 tomorrow.
    void addThenList()
    {
        QFETCH(bool, appRuns);
        RealApp app;
        QVERIFY(app.isValid());
        app.writeTodos({plainTodo(u"이미 있던 할 일"_s)});
        if (appRuns)
            QVERIFY(app.start());

        CommandRun r = ramong(app, {u"--add"_s, u"내일 9시 회의"_s});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, u"추가했어요: 회의 (내일 09:00에 알림)\n"_s);
        r = ramong(app, {u"--list"_s});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, u"[ ]\t내일 09:00\t회의\n[ ]\t\t이미 있던 할 일\n"_s);

        // A running copy refuses to write behind its back, so a done add was its own.
        QTRY_VERIFY_WITH_TIMEOUT(todoWithText(app.todos(), u"회의"_s).has_value(), 10000);
        const QJsonObject added = *todoWithText(app.todos(), u"회의"_s);
        const QDateTime tomorrowNine(QDate::currentDate().addDays(1), QTime(9, 0));
        QCOMPARE(QDateTime::fromString(added.value(u"remindAt"_s).toString(), Qt::ISODate),
                 tomorrowNine);
        QVERIFY(todoWithText(app.todos(), u"이미 있던 할 일"_s));
        if (appRuns)
            QVERIFY(app.isRunning());

        r = ramong(app, {u"--add"_s, u"   "_s});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, u"추가할 할 일이 비어 있어요\n"_s);
        // More than one hand-off message holds: the running copy cannot take it, and says why.
        r = ramong(app, {u"--add"_s, QString(70000, u'x')});
        QCOMPARE(r.exitCode, appRuns ? 1 : 0);
        if (appRuns)
            QCOMPARE(r.err, u"ramong: 할 일이 너무 길어서 실행 중인 라몽에 넘기지 못했어요.\n"_s);
    }

    // Another writer (the sync helper, the app) that read the file holds the lock until its
    // rename; a direct add waits, then adds to what that writer wrote. Without the lock the
    // add would land first and the other writer's rename would replace it.
    void aDirectAddWaitsForAnotherWritersSave()
    {
        RealApp app;
        QVERIFY(app.isValid());
        app.writeTodos({plainTodo(u"처음"_s)});
        AnotherWriter other(app.dataDir());
        QVERIFY(other.holds());
        const QByteArray readBefore = QJsonDocument(app.todos()).toJson();

        RealApp add;
        add.useHomeOf(app);
        QVERIFY(add.launch({u"--add"_s, u"명령줄에서"_s}));
        // Fixed on purpose: time for the add to reach the lock, which it must not get.
        QTest::qWait(1000);
        QJsonArray theirs = QJsonDocument::fromJson(readBefore).array();
        theirs.append(plainTodo(u"다른 쪽에서"_s));
        app.writeTodos(theirs);
        other.done();

        QVERIFY(add.exits(30000));
        QCOMPARE(add.exitCode(), 0);
        const QJsonArray after = app.todos();
        QVERIFY(todoWithText(after, u"처음"_s));
        QVERIFY2(todoWithText(after, u"다른 쪽에서"_s), "the other writer's save was lost");
        QVERIFY2(todoWithText(after, u"명령줄에서"_s), "the command line's add was lost");
    }

    // A writer that holds the lock past the wait (stopped, or on a slow disk) is about to
    // rename what it read before: an add written anyway would be replaced by it. The add
    // writes nothing and says why; once the lock is free it goes in beside the other change.
    void aDirectAddNeverWritesPastAnotherWritersLock()
    {
        RealApp app;
        QVERIFY(app.isValid());
        app.writeTodos({plainTodo(u"처음"_s)});
        AnotherWriter other(app.dataDir());
        QVERIFY(other.holds());
        QJsonArray theirs = app.todos();
        theirs.append(plainTodo(u"다른 쪽에서"_s));

        CommandRun r = ramong(app, {u"--add"_s, u"명령줄에서"_s});
        app.writeTodos(theirs);
        other.done();
        QVERIFY2(r.exitCode == 1 || todoWithText(app.todos(), u"명령줄에서"_s),
                 "the add said it was done, and the other writer's rename lost it");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"다른 프로그램이 할 일 파일을 쓰는 중이에요"_s),
                 qPrintable(r.err));

        r = ramong(app, {u"--add"_s, u"명령줄에서"_s});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(todoWithText(app.todos(), u"다른 쪽에서"_s));
        QVERIFY(todoWithText(app.todos(), u"명령줄에서"_s));
    }

    void manyAddsAtOnce_data() { addThenList_data(); }

    // A script that adds in parallel: every add is done once, none refused, none doubled.
    void manyAddsAtOnce()
    {
        QFETCH(bool, appRuns);
        RealApp app;
        QVERIFY(app.isValid());
        if (appRuns)
            QVERIFY(app.start());
        constexpr int count = 24;
        std::vector<std::unique_ptr<RealApp>> adds;
        for (int i = 0; i < count; ++i) {
            adds.push_back(std::make_unique<RealApp>());
            adds.back()->useHomeOf(app);
            adds.back()->keepOutput();
            QVERIFY(adds.back()->launch({u"--add"_s, u"동시에 %1"_s.arg(i)}));
        }
        for (const auto& add : adds) {
            QVERIFY(add->exits(60000));
            QVERIFY2(add->exitCode() == 0, qPrintable(add->errors()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(app.todos().size(), count, 10000);
        for (int i = 0; i < count; ++i)
            QVERIFY(todoWithText(app.todos(), u"동시에 %1"_s.arg(i)));
    }

    void listShowsNoControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a terminal's title sequence")
            << u"\x1b]0;가짜 제목\x07회의"_s << u" ]0;가짜 제목 회의"_s;
        QTest::newRow("cursor movement and a C1 control")
            << u"보고서\x1b[2A\u009b2J"_s << u"보고서 [2A 2J"_s;
        QTest::newRow("lines and a line separator")
            << u"첫 줄\n둘째\r\u2028셋째"_s << u"첫 줄 둘째  셋째"_s;
    }

    // A text from a synced server or an imported file reaches the terminal as text only.
    void listShowsNoControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        RealApp app;
        QVERIFY(app.isValid());
        app.writeTodos({plainTodo(text)});
        const CommandRun r = ramong(app, {u"--list"_s});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, u"[ ]\t\t"_s + shown + u'\n');
    }

    // The sync and file commands run the helper found beside the app: its line, its status.
    void syncCommandsRunTheHelper()
    {
        RealApp app;
        QVERIFY(app.isValid());
        CommandRun r = ramong(app, {u"--sync-now"_s});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.out.startsWith(u"연결된 동기화 계정이 없어요"_s), qPrintable(r.out + r.err));
        r = ramong(app, {u"--sync-setup"_s, u"http://dav.example.com/"_s, u"bob"_s});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.startsWith(u"https 주소만 쓸 수 있어요"_s), qPrintable(r.out + r.err));

        app.writeTodos({plainTodo(u"달력으로"_s)});
        const QString ics = app.home() + u"/out.ics"_s;
        r = ramong(app, {u"--export"_s, ics});
        QCOMPARE(r.exitCode, 0);
        RealApp other;
        r = ramong(other, {u"--import"_s, ics});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(todoWithText(other.todos(), u"달력으로"_s));

        r = ramong(app, {u"--sync-setup"_s, u"https://dav.example.com/"_s});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.startsWith(u"ramong: --sync-setup 뒤에 값이 필요해요"_s));
        // Two commands: neither is done, rather than one done and the other dropped unsaid.
        r = ramong(app, {u"--add"_s, u"둘 중 하나"_s, u"--sync-now"_s});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(
            r.err.startsWith(u"ramong: 명령은 한 번에 하나만 할 수 있어요: --add, --sync-now"_s),
            qPrintable(r.err));
        QVERIFY(!todoWithText(app.todos(), u"둘 중 하나"_s));
    }
};

QTEST_GUILESS_MAIN(TestCommandLineApp)
#include "tst_CommandLineApp.moc"
