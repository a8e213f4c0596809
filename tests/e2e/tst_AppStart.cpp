/*
 * Launches the app as a separate process and judges it from outside, by its exit code, its two
 * output streams and the files it leaves in its home. Most tests adjust the environment, then call
 * run(), which launches, waits for the end and packs the outcome into a Run. The popup test
 * launches by itself instead, since it has to look for a window while the app is still up.
 * Environment and settings are prepared before each launch. Where files matter, the listing taken
 * before the run is compared with one taken after it.
 */
#include "RealApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Outcome of one start. An exitCode of -1 means the launch failed or the app did not end in time,
// so it fails checks for 0, for 2 and for a positive code alike.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Every file and folder below `folder`, to see that a start wrote nothing.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden is needed because Qt otherwise skips dot files and dot folders, and a stray one would
    // go unnoticed. Only paths are gathered, not contents.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

} // namespace

// The real binary started the ways a person starts it from a terminal, no desktop needed.
class TestAppStart : public QObject {
    Q_OBJECT
private:
    // Runs the app to its end; one still running after `quitAfterMs` is asked to quit.
    static Run run(RealApp& app, const QStringList& arguments, int quitAfterMs = -1)
    {
        app.keepOutput();
        if (!app.launch(arguments))
            return {};
        // With the default of -1 the app has to end by itself. With 3000, exits() waits up to 3 s,
        // and only an app still running then is asked to quit. The second exits() call decides the
        // result in both cases.
        if (quitAfterMs >= 0 && !app.exits(quitAfterMs))
            app.terminate(15000);
        const bool normal = app.exits(15000);
        return {normal ? app.exitCode() : -1, app.output(), app.errors()};
    }

private slots:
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
        // Adjacent literals are joined before the suffix applies, so the empty literal at the end
        // is there to carry _s and turn the whole text, version macro included, into one QString.
        QTest::newRow("--version")
            << QStringList{u"--version"_s} << QStringList{u"ramong " RUK_VERSION_TEXT ""_s};
    }

    void informationOptionsPrintAndTouchNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        // Even with no display at all: reading the usage must not need a desktop.
        RealApp app(RealApp::Home::fresh);
        app.environment().remove(u"DISPLAY"_s);
        app.environment().remove(u"WAYLAND_DISPLAY"_s);
        // Taken after the fixture exists, so whatever it put in the home itself does not count as
        // written by the app.
        const QStringList before = filesBelow(app.home());
        const Run result = run(app, arguments);
        QCOMPARE(result.exitCode, 0);
        for (const QString& part : expected)
            QVERIFY2(result.out.contains(part), qPrintable(result.out));
        QVERIFY(result.err.isEmpty());
        QCOMPARE(filesBelow(app.home()), before);
    }

    void unknownOptionPrintsTheUsageOnStandardErrorAndExits2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--bogus") << QStringList{u"--bogus"_s};
        // The option is known without a value, but the whole argument with "=1" must be refused.
        QTest::newRow("a value glued on") << QStringList{u"--show-popover=1"_s};
        QTest::newRow("beside known ones") << QStringList{u"--onboarding"_s, u"-x"_s};
        QTest::newRow("beside --test-connect") << QStringList{u"--test-connect"_s, u"--bogus"_s};
    }

    void unknownOptionPrintsTheUsageOnStandardErrorAndExits2()
    {
        QFETCH(QStringList, arguments);
        RealApp app(RealApp::Home::fresh);
        app.environment().remove(u"DISPLAY"_s);
        app.environment().remove(u"WAYLAND_DISPLAY"_s);
        // As CTest runs it: no platform named.
        app.environment().insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const QStringList before = filesBelow(app.home());
        const Run result = run(app, arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.startsWith(u"ramong: 알 수 없는 옵션입니다: "_s),
                 qPrintable(result.err));
        QVERIFY2(result.err.contains(u"사용법: ramong"_s), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
        QCOMPARE(filesBelow(app.home()), before);
    }

    void withoutADisplayItSaysSoInBothLanguages_data()
    {
        QTest::addColumn<QString>("display");
        // The null string stands for an unset variable: the test removes DISPLAY for this row and
        // sets it to ":987" for the other.
        QTest::newRow("no DISPLAY") << QString();
        QTest::newRow("a DISPLAY nobody serves") << u":987"_s;
    }

    void withoutADisplayItSaysSoInBothLanguages()
    {
        QFETCH(QString, display);
        RealApp app(RealApp::Home::fresh);
        QProcessEnvironment& env = app.environment();
        env.remove(u"WAYLAND_DISPLAY"_s);
        if (display.isEmpty())
            env.remove(u"DISPLAY"_s);
        else
            env.insert(u"DISPLAY"_s, display);
        const Run result = run(app, {});
        // Rules out success as well as the -1 that run() gives for an app that hung.
        QVERIFY(result.exitCode > 0);
        QVERIFY2(result.err.contains(u"그래픽 세션"_s), qPrintable(result.err));
        QVERIFY2(result.err.contains(u"graphical session"_s), qPrintable(result.err));
        // This word belongs to the message Qt prints itself when no platform plugin can start, so
        // the app has to answer before Qt does.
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
        // Takes the first number with neither a socket nor a lock file: if 170 has either and 171
        // has none, display becomes ":171".
        for (int n = 170; n < 200 && display.isEmpty(); ++n)
            if (!QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)) &&
                !QFile::exists(u"/tmp/.X%1-lock"_s.arg(n)))
                display = u":%1"_s.arg(n);
        xvfb.start(u"Xvfb"_s,
                   {display, u"-screen"_s, u"0"_s, u"1280x800x24"_s, u"-nolisten"_s, u"tcp"_s});
        QVERIFY(xvfb.waitForStarted());
        // Scope guards also run when a failed check returns early. They unwind in reverse, so the
        // app is told to quit before its X server is stopped.
        const auto stop = qScopeGuard([&] {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        });
        // A started process may not accept connections yet, so wait for its socket. mid(1) drops
        // the colon: ":171" gives X171.
        QTRY_VERIFY(QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(display.mid(1))));
        RealApp app(RealApp::Home::fresh);
        app.environment().insert(u"DISPLAY"_s, display);
        app.environment().insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        {
            // The inner scope destroys the QSettings object, which writes the value to disk before
            // the app starts.
            QSettings settings(app.settingsFile(), QSettings::IniFormat);
            settings.setValue(u"onboarded"_s, true);
        }

        app.keepOutput();
        QVERIFY(app.launch({u"--show-popover"_s}));
        const auto quit = qScopeGuard([&] { app.terminate(5000); });
        QVERIFY(!app.waitForWindow(u"^라몽$"_s).isEmpty());
        QVERIFY(app.errors().contains(u"시스템 트레이를 찾지 못했습니다"_s));
    }

    void withoutATrayItSaysSoOnceAndRegistersStartAtLoginOnce()
    {
        RealApp app(RealApp::Home::fresh);
        app.environment().insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const QString autostart = app.home() + u"/config/autostart/ramong.desktop"_s;

        // Each run is given 3 s before it is asked to quit: the check is that it says so once
        // and writes the entry at most once in that time, which no condition can end early.
        Run first = run(app, {}, 3000);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.err.count(u"시스템 트레이를 찾지 못했습니다"_s), 1);
        QVERIFY2(first.err.contains(u"ramong --show-popover"_s), qPrintable(first.err));
        QVERIFY(QFile::exists(autostart));
        {
            QSettings settings(app.settingsFile(), QSettings::IniFormat);
            QCOMPARE(settings.value(u"autoLaunchDefaulted"_s).toBool(), true);
        }

        // The user turned it off: a later start leaves that alone.
        QVERIFY(QFile::remove(autostart));
        // Reusing the same app object keeps the home and settings of the first run, which is what
        // lets this start differ from a first one.
        const Run second = run(app, {}, 3000);
        QCOMPARE(second.exitCode, 0);
        QVERIFY(!QFile::exists(autostart));
    }
};

// The test process needs no display of its own, because the windows belong to the launched app.
QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_AppStart.moc"
