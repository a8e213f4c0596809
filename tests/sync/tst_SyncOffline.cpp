// A thousand changes made here while the server was down, then the server back and edits
// made there: after one sync both sides hold exactly what a person made on either.
#include "SyncFixture.h"

using namespace syncfixture;

class TestSyncOffline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString missing = missingServers(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // A thousand changes made here while the server is stopped (adds, edits, done, deletes),
    // syncs that fail meanwhile, then the server back and edits there: one sync, and both
    // sides hold exactly what was made on either.
    void thousandChangesWhileDown_data() { serverRows(); }
    void thousandChangesWhileDown()
    {
        QFETCH(QString, kind);
        Server server(kind);
        QVERIFY(server.start());
        const Device phone(server.url(), password);
        Computer here;
        QList<Todo> todos;
        for (int n = 1; n <= 300; ++n)
            todos.append(todo(QStringLiteral("여기 %1").arg(n), n));
        here.write(todos);
        QCOMPARE(here.sync(server.url(), password, 300, 60).exitCode, 0);

        server.stop();
        // 200 edited, 151 done (150 of them also edited), 99 deleted, 550 added: 1,000.
        QList<Todo> changed;
        for (Todo t : here.todos()) {
            const int n = t.text.mid(3).toInt();
            if (n > 200 && n != 300)
                continue;
            if (n <= 250)
                t.text += QStringLiteral(" 고침");
            if (n > 50) {
                t.done = true;
                t.doneAt = QDateTime::currentDateTimeUtc();
            }
            changed.append(t);
        }
        for (int n = 1001; n <= 1550; ++n)
            changed.append(todo(QStringLiteral("새 %1").arg(n), n));
        here.write(changed);
        const QByteArray whileDown = here.bytes();
        const Run down = here.sync(server.url());
        QCOMPARE(down.exitCode, 1);
        QCOMPARE(here.bytes(), whileDown);

        QVERIFY(server.start());
        // There: an edit of a to-do also edited here (both texts stay), of one done here
        // (both changes meet), of one deleted here (it comes back), and one added.
        phone({QStringLiteral("set"), uid(10), QStringLiteral("summary"), QStringLiteral("폰 10")});
        phone(
            {QStringLiteral("set"), uid(300), QStringLiteral("summary"), QStringLiteral("폰 300")});
        phone(
            {QStringLiteral("set"), uid(280), QStringLiteral("summary"), QStringLiteral("폰 280")});
        phone({QStringLiteral("add"), QStringLiteral("phone-new"), QStringLiteral("폰 새것")});

        const Run back = here.sync(server.url(), password, 300, 60);
        QVERIFY2(back.exitCode == 0, qPrintable(back.output));
        QStringList expected;
        for (const Todo& t : changed) {
            const QString shown = t.text + (t.done ? QStringLiteral(" ✓") : QString());
            if (t.id == todo({}, 300).id)
                expected.append(QStringLiteral("폰 300 ✓"));
            else
                expected.append(shown);
        }
        expected << QStringLiteral("폰 10") << QStringLiteral("폰 280")
                 << QStringLiteral("폰 새것");
        expected = sorted(expected);
        QCOMPARE(shownHere(here), expected);
        QCOMPARE(sorted(phone.list().values()), expected);
        QVERIFY(nothingDoubled(here));
    }
};

QTEST_GUILESS_MAIN(TestSyncOffline)
#include "tst_SyncOffline.moc"
