#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString binary = QStringLiteral(RUK_APP_BINARY);

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// The real binary started the ways a person starts it from a terminal, no desktop needed.
class TestAppStart : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"home/config"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"home/data"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
        return env;
    }

    Run run(const QStringList& arguments, const QProcessEnvironment& env, int quitAfterMs = -1)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(binary, arguments);
        if (!process.waitForStarted())
            return {};
        if (quitAfterMs >= 0 && !process.waitForFinished(quitAfterMs))
            process.terminate();
        process.waitForFinished(15000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QStringList dataFiles() const
    {
        return QDir(m_dir.filePath(u"home"_s))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.filePath(u"run"_s));
        QFile::setPermissions(m_dir.filePath(u"run"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void informationOptionsPrintAndTouchNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QStringList usage{u"사용법: ramong"_s, u"--show-popover"_s, u"--remind-now"_s,
                                u"--onboarding"_s,   u"--test-connect"_s, u"--version"_s,
                                u"--help"_s};
        QTest::newRow("--help") << QStringList{u"--help"_s} << usage;
        QTest::newRow("-h") << QStringList{u"-h"_s} << usage;
        QTest::newRow("--help wins over the app's own options")
            << QStringList{u"--show-popover"_s, u"--help"_s} << usage;
        QTest::newRow("--version")
            << QStringList{u"--version"_s} << QStringList{u"ramong " RUK_VERSION_TEXT ""_s};
    }

    void informationOptionsPrintAndTouchNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        // Even with no display at all: reading the usage must not need a desktop.
        QProcessEnvironment env = environment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        const Run result = run(arguments, env);
        QCOMPARE(result.exitCode, 0);
        for (const QString& part : expected)
            QVERIFY2(result.out.contains(part), qPrintable(result.out));
        QVERIFY(result.err.isEmpty());
        QVERIFY(dataFiles().isEmpty());
    }

    void unknownOptionPrintsTheUsageOnStandardErrorAndExits2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--bogus") << QStringList{u"--bogus"_s};
        QTest::newRow("a value glued on") << QStringList{u"--show-popover=1"_s};
        QTest::newRow("beside known ones") << QStringList{u"--onboarding"_s, u"-x"_s};
        QTest::newRow("beside --test-connect") << QStringList{u"--test-connect"_s, u"--bogus"_s};
    }

    void unknownOptionPrintsTheUsageOnStandardErrorAndExits2()
    {
        QFETCH(QStringList, arguments);
        QProcessEnvironment env = environment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        const Run result = run(arguments, env);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.startsWith(u"ramong: 알 수 없는 옵션입니다: "_s),
                 qPrintable(result.err));
        QVERIFY2(result.err.contains(u"사용법: ramong"_s), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
        QVERIFY(dataFiles().isEmpty());
    }

    void withoutADisplayItSaysSoInBothLanguages_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("no DISPLAY") << QString();
        QTest::newRow("a DISPLAY nobody serves") << u":987"_s;
    }

    void withoutADisplayItSaysSoInBothLanguages()
    {
        QFETCH(QString, display);
        QProcessEnvironment env = environment();
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        if (display.isEmpty())
            env.remove(u"DISPLAY"_s);
        else
            env.insert(u"DISPLAY"_s, display);
        const Run result = run({}, env);
        QVERIFY(result.exitCode > 0);
        QVERIFY2(result.err.contains(u"그래픽 세션"_s), qPrintable(result.err));
        QVERIFY2(result.err.contains(u"graphical session"_s), qPrintable(result.err));
        QVERIFY2(!result.err.contains(u"Reinstalling"_s), qPrintable(result.err));
    }

    void withoutATrayShowPopoverOpensAWindow()
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs Xvfb and xdotool");
        // A display of its own without any tray, whatever desktop the test runs in.
        QProcess xvfb;
        QString display;
        for (int n = 170; n < 200 && display.isEmpty(); ++n)
            if (!QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)) &&
                !QFile::exists(u"/tmp/.X%1-lock"_s.arg(n)))
                display = u":%1"_s.arg(n);
        xvfb.start(u"Xvfb"_s,
                   {display, u"-screen"_s, u"0"_s, u"1280x800x24"_s, u"-nolisten"_s, u"tcp"_s});
        QVERIFY(xvfb.waitForStarted());
        const auto stop = qScopeGuard([&] {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        });
        QTRY_VERIFY(QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(display.mid(1))));
        QProcessEnvironment env = environment();
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        {
            QSettings settings(m_dir.filePath(u"home/config/Ruk/Ruk.ini"_s), QSettings::IniFormat);
            settings.setValue(u"onboarded"_s, true);
        }

        QProcess app;
        app.setProcessEnvironment(env);
        app.start(binary, {u"--show-popover"_s});
        QVERIFY(app.waitForStarted());
        const auto quit = qScopeGuard([&] {
            app.terminate();
            app.waitForFinished(5000);
        });
        QProcess search;
        search.setProcessEnvironment(env);
        QVERIFY(QTest::qWaitFor(
            [&] {
                search.start(u"xdotool"_s,
                             {u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                              QString::number(app.processId()), u"--name"_s, u"^라몽$"_s});
                search.waitForFinished(5000);
                return !search.readAllStandardOutput().trimmed().isEmpty();
            },
            10000));
        QVERIFY(QString::fromUtf8(app.readAllStandardError())
                    .contains(u"시스템 트레이를 찾지 못했습니다"_s));
    }

    void withoutATrayItSaysSoOnceAndRegistersStartAtLoginOnce()
    {
        QProcessEnvironment env = environment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const QString autostart = m_dir.filePath(u"home/config/autostart/ramong.desktop"_s);

        Run first = run({}, env, 3000);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.err.count(u"시스템 트레이를 찾지 못했습니다"_s), 1);
        QVERIFY2(first.err.contains(u"ramong --show-popover"_s), qPrintable(first.err));
        QVERIFY(QFile::exists(autostart));
        {
            QSettings settings(m_dir.filePath(u"home/config/Ruk/Ruk.ini"_s), QSettings::IniFormat);
            QCOMPARE(settings.value(u"autoLaunchDefaulted"_s).toBool(), true);
        }

        // The user turned it off: a later start leaves that alone.
        QVERIFY(QFile::remove(autostart));
        const Run second = run({}, env, 3000);
        QCOMPARE(second.exitCode, 0);
        QVERIFY(!QFile::exists(autostart));
    }
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_AppStart.moc"
