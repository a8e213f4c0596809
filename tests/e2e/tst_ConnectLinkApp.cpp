#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString binary = QStringLiteral(RUK_APP_BINARY);

QString xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(u"xdotool"_s, arguments);
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

// The real app on a real X server: a connect link, from the first start's command line or
// handed over by a later start, asks the user before anything is run or stored.
class TestConnectLinkApp : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QProcess*> m_processes;

    QString home() const { return m_dir->filePath(u"home"_s); }
    QString tool() const { return home() + u"/.local/bin/claude"_s; }
    QString marker() const { return m_dir->filePath(u"tool-ran"_s); }
    QString settingsFile() const { return home() + u"/config/Ruk/Ruk.ini"_s; }

    QProcess* start(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home());
        env.insert(u"XDG_CONFIG_HOME"_s, home() + u"/config"_s);
        env.insert(u"XDG_DATA_HOME"_s, home() + u"/data"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir->filePath(u"run"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        auto* process = new QProcess(this);
        m_processes.append(process);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(binary, arguments);
        return process;
    }

    // The alert of the running copy, focused, answered with one key.
    bool answerAlert(QProcess* app, const QString& key)
    {
        const QString window =
            xdotool({u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--pid"_s,
                     QString::number(app->processId()), u"--name"_s, u"^라몽$"_s})
                .section(u'\n', 0, 0);
        if (window.isEmpty())
            return false;
        xdotool({u"windowfocus"_s, u"--sync"_s, window});
        // A question that comes up on its own takes no key in its first second.
        QTest::qWait(1300);
        xdotool({u"key"_s, key});
        return true;
    }

    QString storedProvider()
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        return settings.value(u"provider"_s).toString();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs an X server and xdotool");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(home() + u"/.local/bin"_s);
        QDir().mkpath(m_dir->filePath(u"run"_s));
        QFile::setPermissions(m_dir->filePath(u"run"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile script(tool());
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncat >/dev/null\ntouch '" + QFile::encodeName(marker()) +
                     "'\necho 연결됨\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }

    void cleanup()
    {
        for (QProcess* process : m_processes) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
        qDeleteAll(m_processes);
        m_processes.clear();
    }

    void confirmedLinkFromALaterStartConnectsTheTool()
    {
        QProcess* app = start({});
        QVERIFY(app->waitForStarted());
        QTRY_VERIFY(QFile::exists(m_dir->filePath(u"run/ramong/instance.sock"_s)));

        QProcess* second = start({u"ramong://connect?provider=claude&path="_s + tool()});
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(!QFile::exists(marker()));

        QVERIFY2(answerAlert(app, u"Return"_s), "no confirmation alert appeared");
        QTRY_COMPARE_WITH_TIMEOUT(storedProvider(), u"claude"_s, 10000);
        QVERIFY(QFile::exists(marker()));
        QSettings settings(settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(u"providerPath"_s).toString(), tool());
    }

    void cancelledLinkOnTheCommandLineRunsAndStoresNothing()
    {
        QProcess* app = start({u"ruk://connect?provider=claude"_s});
        QVERIFY(app->waitForStarted());
        QVERIFY2(answerAlert(app, u"Escape"_s), "no confirmation alert appeared");
        QTest::qWait(1000);
        QCOMPARE(app->state(), QProcess::Running);
        QVERIFY(!QFile::exists(marker()));
        QVERIFY(storedProvider().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConnectLinkApp)
#include "tst_ConnectLinkApp.moc"
