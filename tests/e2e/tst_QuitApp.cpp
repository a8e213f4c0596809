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

const QString binary = QStringLiteral(RUK_BINARY_DIR "/src/app/ramong");

bool processRuns(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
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
};

QTEST_GUILESS_MAIN(TestQuitApp)
#include "tst_QuitApp.moc"
