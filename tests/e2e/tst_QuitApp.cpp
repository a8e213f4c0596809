/*
 * Launches the real app as a child process without a display, ends it from outside and checks what
 * is left behind. Each test prepares a home through RealApp, writes the to-do file before launch,
 * waits for a file that shows how far the app or its tool has got, and then terminates the app and
 * compares exit code, log and stored to-dos. Two tests keep the data folder on a SmallDisk;
 * whether it is filled before or after the launch decides which failure they provoke.
 */
#include "RealApp.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A store on the small disk for a user who finished the first start (RealApp's settled
// home): the data folder moves there.
bool moveDataTo(RealApp& app, const QString& data)
{
    app.environment().insert(u"XDG_DATA_HOME"_s, data);
    app.environment().remove(u"XDG_RUNTIME_DIR"_s);
    app.environment().insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return QDir().mkpath(data + u"/Ruk"_s);
}

} // namespace

// The real app quit by the session while a guide is still being written.
class TestQuitApp : public QObject {
    Q_OBJECT
private slots:
    void quittingEndsTheRunningGuideAndKeepsItPending()
    {
        // Not onboarded, as a user who connected a tool and quit before finishing.
        RealApp app(RealApp::Home::fresh);
        const QString home = app.home();
        const QString tool = home + u"/.local/bin/claude"_s;
        const QString pidFile = home + u"/tool.pid"_s;
        QVERIFY(QDir().mkpath(home + u"/.local/bin"_s));

        // A tool that never answers and shrugs off SIGTERM, like a stuck network call.
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The shell writes its own process id and then loops. A signal ignored by the shell stays
        // ignored in the sleep it starts, so SIGTERM ends neither of them.
        script.write("#!/bin/sh\ntrap '' TERM\necho $$ > '" + QFile::encodeName(pidFile) +
                     "'\nwhile :; do sleep 1; done\n");
        // Closed before launch: this flushes the text, and Linux refuses to execute a file that is
        // still open for writing.
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        {
            // The inner scope matters: QSettings writes its changes out at the latest when
            // destroyed, so the file is complete before the app starts.
            QSettings settings(app.settingsFile(), QSettings::IniFormat);
            settings.setValue(u"provider"_s, u"claude"_s);
            settings.setValue(u"providerPath"_s, tool);
        }
        const QJsonObject todo{{u"createdAt"_s, u"2026-12-30T09:00:00Z"_s},
                               {u"done"_s, false},
                               {u"guideState"_s, u"pending"_s},
                               {u"id"_s, u"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B"_s},
                               {u"text"_s, u"보고서 제출하기"_s}};
        app.writeTodos({todo});
        app.environment().insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QVERIFY(app.launch());

        // The open pending guide is asked for again at start-up.
        qint64 toolPid = 0;
        // Gives 0 while the file is missing or still empty, since the shell creates it a moment
        // before echo fills it; only a positive number ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT((toolPid =
                                      [&] {
                                          QFile f(pidFile);
                                          return f.open(QIODevice::ReadOnly)
                                                     ? f.readAll().trimmed().toLongLong()
                                                     : 0;
                                      }()) > 0,
                                 10000);
        // Without this check, the later wait for the tool's end would also pass for a tool that
        // had never run.
        QVERIFY(processRuns(toolPid));

        QVERIFY(app.terminate());
        QCOMPARE(app.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(toolPid), 5000);

        // Unanswered, so the next start asks again.
        const QJsonArray stored = app.todos();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[u"text"_s].toString(), u"보고서 제출하기"_s);
        QCOMPARE(stored.first()[u"guideState"_s].toString(), u"pending"_s);
    }

    void terminationWhileTheDiskIsFullLeavesARescueCopy()
    {
        SmallDisk disk(256 * 1024);
        if (!disk.mounted())
            QSKIP("needs root to mount a small file system");
        RealApp app;
        const QString data = disk.path() + u"/data"_s;
        const QString config = app.home() + u"/config"_s;
        QVERIFY(moveDataTo(app, data));
        app.keepOutput();
        // Its reminder falls due once the app runs (and holds its lock): the app clears it and
        // saves, onto the disk filled by then.
        const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(4);
        // ISODate drops the milliseconds, so the stored time may be up to a second before due:
        // 12:00:04.700 is kept as 12:00:04.
        const QJsonObject todo{{u"createdAt"_s, u"2026-12-30T09:00:00Z"_s},
                               {u"done"_s, false},
                               {u"guideState"_s, u"none"_s},
                               {u"id"_s, u"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B"_s},
                               {u"remindAt"_s, due.toString(Qt::ISODate)},
                               {u"text"_s, u"가득 찬 디스크"_s}};
        const QByteArray original = QJsonDocument(QJsonArray{todo}).toJson();
        QFile file(data + u"/Ruk/todos.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(original) == original.size());
        file.close();

        QVERIFY(app.launch());
        const QString rescueGlob = u"todos.rescue-*.json"_s;
        // The lock has to exist before the disk fills up, or this would become the read-only start
        // tested below. The 3 s limit stays under the 4 s to the reminder, leaving time to fill
        // the disk first.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + u"/Ruk/instance.lock"_s), 3000);
        QVERIFY(disk.fill());
        // Gives the app 1.5 s past the due time to clear the reminder and try to save. That is
        // about 5.5 s from the start, within the 8 s limit.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTimeUtc() > due.addMSecs(1500), 8000);
        QVERIFY2(app.isRunning(), qPrintable(app.errors()));
        QVERIFY(app.terminate());
        QCOMPARE(app.exitCode(), 0);

        const QString log = app.errors();
        // The config folder lies in the home, off the full disk, so a copy can still be written
        // there.
        const QStringList copies = QDir(config + u"/Ruk"_s).entryList({rescueGlob}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(log.contains(u"a copy was written to "_s + config + u"/Ruk/"_s + copies.first()),
                 qPrintable(log));
        QFile copy(config + u"/Ruk/"_s + copies.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QJsonArray rescued = QJsonDocument::fromJson(copy.readAll()).array();
        QCOMPARE(rescued.size(), 1);
        QCOMPARE(rescued.first()[u"text"_s].toString(), u"가득 찬 디스크"_s);
        // The missing remindAt shows that the copy holds the newer state from memory, not a
        // duplicate of the old file.
        QVERIFY(!rescued.first().toObject().contains(u"remindAt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte the old content: the failed save neither truncated nor replaced it.
        QCOMPARE(file.readAll(), original);
    }

    void aDataFolderThatTakesNoLockStartsReadOnlyWithAnAlert()
    {
        SmallDisk disk(256 * 1024);
        if (!disk.mounted())
            QSKIP("needs root to mount a small file system");
        RealApp app;
        const QString data = disk.path() + u"/data"_s;
        QVERIFY(moveDataTo(app, data));
        app.keepOutput();
        const QString alertLog = app.home() + u"/alerts.jsonl"_s;
        const QByteArray original = R"([{"text": "읽기만 하는 할 일"}])";
        QFile file(data + u"/Ruk/todos.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(original) == original.size());
        file.close();
        // Filled before launch, the reverse of the test above, so that the app finds no room even
        // for its lock.
        QVERIFY(disk.fill());

        app.environment().insert(u"RUK_TEST_ALERT_LOG"_s, alertLog);
        app.environment().insert(u"RUK_TEST_ALERT_AUTOCLOSE_MS"_s, u"300"_s);
        QVERIFY(app.launch());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(alertLog), 5000);
        // Fixed on purpose: the alert closes itself after 300 ms, and the app must still run
        // well after that (a read-only start, not an exit).
        QTest::qWait(1000);
        QVERIFY2(app.isRunning(), qPrintable(app.errors()));
        QFile alerts(alertLog);
        QVERIFY(alerts.open(QIODevice::ReadOnly));
        // One JSON object per line; only the first alert is examined.
        const QJsonObject alert = QJsonDocument::fromJson(alerts.readLine()).object();
        QCOMPARE(alert[u"text"_s].toString(), u"할 일 폴더에 쓸 수 없어요"_s);
        QVERIFY(alert[u"informativeText"_s].toString().contains(data + u"/Ruk"_s));

        QVERIFY(app.terminate());
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
    }
};

QTEST_GUILESS_MAIN(TestQuitApp)
#include "tst_QuitApp.moc"
