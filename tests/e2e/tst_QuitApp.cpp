#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

const QString binary = QStringLiteral(RUK_APP_BINARY);

bool processRuns(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// The data and config folders of a user who finished the first start, so no window but the
// one under test opens.
bool settledHome(const QString& data, const QString& config)
{
    if (!QDir().mkpath(data + u"/Ruk"_s) || !QDir().mkpath(config + u"/Ruk"_s))
        return false;
    QSettings settings(config + u"/Ruk/Ruk.ini"_s, QSettings::IniFormat);
    settings.setValue(u"onboarded"_s, true);
    settings.setValue(u"autoLaunchDefaulted"_s, true);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

// The real app quit by the session while a guide is still being written.
class TestQuitApp : public QObject {
    Q_OBJECT
private slots:
    void quittingEndsTheRunningGuideAndKeepsItPending()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(u"home"_s);
        const QString tool = home + u"/.local/bin/claude"_s;
        const QString pidFile = dir.filePath(u"tool.pid"_s);
        const QString todos = home + u"/data/Ruk/todos.json"_s;
        QVERIFY(QDir().mkpath(home + u"/.local/bin"_s) && QDir().mkpath(home + u"/data/Ruk"_s));
        QVERIFY(QDir().mkpath(dir.filePath(u"run"_s)));
        QFile::setPermissions(dir.filePath(u"run"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // A tool that never answers and shrugs off SIGTERM, like a stuck network call.
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntrap '' TERM\necho $$ > '" + QFile::encodeName(pidFile) +
                     "'\nwhile :; do sleep 1; done\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        {
            QSettings settings(home + u"/config/Ruk/Ruk.ini"_s, QSettings::IniFormat);
            settings.setValue(u"provider"_s, u"claude"_s);
            settings.setValue(u"providerPath"_s, tool);
        }
        const QJsonObject todo{{u"createdAt"_s, u"2026-12-30T09:00:00Z"_s},
                               {u"done"_s, false},
                               {u"guideState"_s, u"pending"_s},
                               {u"id"_s, u"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B"_s},
                               {u"text"_s, u"보고서 제출하기"_s}};
        QFile file(todos);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonArray{todo}).toJson());
        file.close();

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home);
        env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
        env.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"run"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(binary, {});
        QVERIFY(app.waitForStarted());

        // The open pending guide is asked for again at start-up.
        qint64 toolPid = 0;
        QTRY_VERIFY_WITH_TIMEOUT((toolPid =
                                      [&] {
                                          QFile f(pidFile);
                                          return f.open(QIODevice::ReadOnly)
                                                     ? f.readAll().trimmed().toLongLong()
                                                     : 0;
                                      }()) > 0,
                                 10000);
        QVERIFY(processRuns(toolPid));

        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(toolPid), 5000);

        // Unanswered, so the next start asks again.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).array();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[u"text"_s].toString(), u"보고서 제출하기"_s);
        QCOMPARE(stored.first()[u"guideState"_s].toString(), u"pending"_s);
    }

    void terminationWhileTheDiskIsFullLeavesARescueCopy()
    {
        SmallDisk disk(256 * 1024);
        if (!disk.mounted())
            QSKIP("needs root to mount a small file system");
        QTemporaryDir dir;
        const QString data = disk.path() + u"/data"_s;
        const QString config = dir.filePath(u"config"_s);
        QVERIFY(settledHome(data, config));
        // Its reminder falls due once the app runs (and holds its lock): the app clears it and
        // saves, onto the disk filled by then.
        const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(4);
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

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, dir.path());
        env.insert(u"XDG_CONFIG_HOME"_s, config);
        env.insert(u"XDG_DATA_HOME"_s, data);
        env.remove(u"XDG_RUNTIME_DIR"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        app.setProcessEnvironment(env);
        app.start(binary, {});
        QVERIFY(app.waitForStarted());
        const QString rescueGlob = u"todos.rescue-*.json"_s;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + u"/Ruk/instance.lock"_s), 3000);
        QVERIFY(disk.fill());
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTimeUtc() > due.addMSecs(1500), 8000);
        QVERIFY2(app.state() == QProcess::Running, app.readAllStandardError().constData());
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitCode(), 0);

        const QString log = QString::fromUtf8(app.readAllStandardError());
        const QStringList copies = QDir(config + u"/Ruk"_s).entryList({rescueGlob}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(log.contains(u"a copy was written to "_s + config + u"/Ruk/"_s + copies.first()),
                 qPrintable(log));
        QFile copy(config + u"/Ruk/"_s + copies.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QJsonArray rescued = QJsonDocument::fromJson(copy.readAll()).array();
        QCOMPARE(rescued.size(), 1);
        QCOMPARE(rescued.first()[u"text"_s].toString(), u"가득 찬 디스크"_s);
        QVERIFY(!rescued.first().toObject().contains(u"remindAt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
    }

    void aDataFolderThatTakesNoLockStartsReadOnlyWithAnAlert()
    {
        SmallDisk disk(256 * 1024);
        if (!disk.mounted())
            QSKIP("needs root to mount a small file system");
        QTemporaryDir dir;
        const QString data = disk.path() + u"/data"_s;
        const QString config = dir.filePath(u"config"_s);
        QVERIFY(settledHome(data, config));
        const QByteArray original = R"([{"text": "읽기만 하는 할 일"}])";
        QFile file(data + u"/Ruk/todos.json"_s);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(original) == original.size());
        file.close();
        QVERIFY(disk.fill());

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, dir.path());
        env.insert(u"XDG_CONFIG_HOME"_s, config);
        env.insert(u"XDG_DATA_HOME"_s, data);
        env.remove(u"XDG_RUNTIME_DIR"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"RUK_TEST_ALERT_LOG"_s, dir.filePath(u"alerts.jsonl"_s));
        env.insert(u"RUK_TEST_ALERT_AUTOCLOSE_MS"_s, u"300"_s);
        app.setProcessEnvironment(env);
        app.start(binary, {});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(u"alerts.jsonl"_s)), 5000);
        QTest::qWait(1000);
        QVERIFY2(app.state() == QProcess::Running, app.readAllStandardError().constData());
        QFile alerts(dir.filePath(u"alerts.jsonl"_s));
        QVERIFY(alerts.open(QIODevice::ReadOnly));
        const QJsonObject alert = QJsonDocument::fromJson(alerts.readLine()).object();
        QCOMPARE(alert[u"text"_s].toString(), u"할 일 폴더에 쓸 수 없어요"_s);
        QVERIFY(alert[u"informativeText"_s].toString().contains(data + u"/Ruk"_s));

        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
    }
};

QTEST_GUILESS_MAIN(TestQuitApp)
#include "tst_QuitApp.moc"
