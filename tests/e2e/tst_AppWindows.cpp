#include "RealApp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize popupSize{400, 560};
constexpr QSize reminderSize{520, 560};
// A little longer than the moment in which a window that came up on its own ignores keys.
constexpr int pastTheGuardMs = 1300;

QSize windowSize(const QString& window)
{
    return windowGeometry(window).size();
}

// The app's visible windows of exactly that title (xdotool's pattern also takes longer
// titles); the tray icon's own small window is left out.
QStringList windowsOf(const RealApp& app, const QString& title)
{
    QStringList found;
    const QString list = xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                  QString::number(app.pid()), u"--name"_s, title});
    for (const QString& window : list.split(u'\n', Qt::SkipEmptyParts))
        if (xdotool({u"getwindowname"_s, window}) == title && windowSize(window).width() > 100)
            found << window;
    return found;
}

QString activeWindow()
{
    return xdotool({u"getactivewindow"_s});
}

// The window manager's stacking order, bottom first, as decimal window ids.
QStringList stacking()
{
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s});
    xprop.waitForFinished(10000);
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).section(u'#', 1);
    QStringList ids;
    for (const QString& hex : line.split(u',', Qt::SkipEmptyParts))
        ids << QString::number(hex.trimmed().toULongLong(nullptr, 16));
    return ids;
}

QJsonObject openTodo(const QString& text)
{
    return {{u"createdAt"_s, u"2026-12-30T09:00:00Z"_s},
            {u"done"_s, false},
            {u"guideState"_s, u"none"_s},
            {u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {u"text"_s, text}};
}

// Starts the app with one to-do and brings up its reminder window; the window, or an empty
// text when it did not show.
QString withAReminder(RealApp& app)
{
    app.writeTodos({openTodo(u"약 먹기"_s)});
    if (!app.start() || !app.handOff({u"--remind-now"_s}))
        return {};
    return app.waitForWindow(u"^라몽$"_s, reminderSize);
}

} // namespace

// The app's windows on a real desktop (Xvfb, openbox, trayer), driven with xdotool as a person
// would: what comes to the front, which keys it takes, and how Ctrl+Q leaves from anywhere.
class TestAppWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"xprop"_s).isEmpty())
            QSKIP("needs an X server with a window manager, xdotool and xprop");
    }

    // A link handed in while the always-on-top reminder window is up: its question stands
    // above that window with the focus, and a key typed at once does not answer it.
    void aLinkQuestionStandsAboveTheReminderAndIgnoresStrayKeys()
    {
        RealApp app;
        const QString tool = app.home() + u"/.local/bin/claude"_s;
        const QString marker = app.home() + u"/tool-ran"_s;
        QVERIFY(QDir().mkpath(app.home() + u"/.local/bin"_s));
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncat >/dev/null\ntouch '" + QFile::encodeName(marker) +
                     "'\necho 연결됨\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        const QString reminder = withAReminder(app);
        QVERIFY2(!reminder.isEmpty(), "no reminder window");
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), reminder, 5000);

        QVERIFY(app.handOff({u"ramong://connect?provider=claude&path="_s + tool}));
        QString alert;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QString& window : windowsOf(app, u"라몽"_s))
                    if (window != reminder)
                        alert = window;
                return !alert.isEmpty();
            },
            10000));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), alert, 5000);
        const QStringList order = stacking();
        QVERIFY2(order.indexOf(alert) > order.indexOf(reminder),
                 qPrintable(order.join(u' ') + u" alert "_s + alert + u" reminder "_s + reminder));

        // Typed at once, as into the reminder the person was reading: ignored.
        xdotool({u"key"_s, u"Return"_s});
        // Fixed on purpose: the key must not close it.
        QTest::qWait(300);
        QVERIFY(windowsOf(app, u"라몽"_s).contains(alert));
        QVERIFY(!QFile::exists(marker));

        QTest::qWait(pastTheGuardMs);
        xdotool({u"key"_s, u"Escape"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(app, u"라몽"_s).contains(alert), 5000);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(app.isRunning());
    }

    // The popup opened while an always-on-top window (here the reminder) covers its corner
    // comes up in front of it, as a tray's popup does, not half hidden behind it.
    void thePopupStandsAboveAnAlwaysOnTopWindow()
    {
        RealApp app;
        const QString reminder = withAReminder(app);
        QVERIFY2(!reminder.isEmpty(), "no reminder window");
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), reminder, 5000);
        QTest::qWait(pastTheGuardMs);

        QVERIFY(app.handOff({u"--show-popover"_s}));
        const QString popup = app.waitForWindow(u"^라몽$"_s, popupSize);
        QVERIFY2(!popup.isEmpty(), "no popup");
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), popup, 5000);
        const QStringList order = stacking();
        QVERIFY2(order.indexOf(popup) > order.indexOf(reminder),
                 qPrintable(order.join(u' ') + u" popup "_s + popup + u" reminder "_s + reminder));
    }

    // The reminder window opens in front while the person types elsewhere: the keys of its
    // first moment do not close it, later ones do.
    void theReminderIgnoresTheKeysOfItsFirstMoment()
    {
        RealApp app;
        const QString reminder = withAReminder(app);
        QVERIFY2(!reminder.isEmpty(), "no reminder window");
        xdotool({u"key"_s, u"space"_s, u"Return"_s});
        // Fixed on purpose: the keys must not close it.
        QTest::qWait(300);
        QVERIFY2(windowsOf(app, u"라몽"_s).contains(reminder), "a stray key closed it");

        QTest::qWait(pastTheGuardMs);
        xdotool({u"windowactivate"_s, u"--sync"_s, reminder});
        xdotool({u"key"_s, u"Return"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(app, u"라몽"_s).contains(reminder), 5000);
    }

    void ctrlQQuitsFromEveryWindow_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("popup") << u"--show-popover"_s << u"라몽"_s << popupSize;
        QTest::newRow("reminder") << u"--remind-now"_s << u"라몽"_s << reminderSize;
        QTest::newRow("onboarding") << u"--onboarding"_s << u"라몽 시작하기"_s << QSize();
    }

    void ctrlQQuitsFromEveryWindow()
    {
        QFETCH(QString, option);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        RealApp app;
        QVERIFY(app.start());
        QVERIFY(app.handOff({option}));
        QString window;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QString& found : windowsOf(app, title))
                    if (!size.isValid() || windowSize(found) == size)
                        window = found;
                return !window.isEmpty();
            },
            10000));
        // The reminder window takes keys once its first moment is over.
        QTest::qWait(pastTheGuardMs);
        xdotool({u"windowactivate"_s, u"--sync"_s, window});
        xdotool({u"key"_s, u"ctrl+q"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!app.isRunning(), 10000);
    }

    // The onboarding window has one size: the window manager is told it cannot be maximised.
    void theFixedSizeWindowOffersNoMaximise()
    {
        RealApp app;
        QVERIFY(app.start());
        QVERIFY(app.handOff({u"--onboarding"_s}));
        QString window;
        QVERIFY(QTest::qWaitFor(
            [&] {
                window = windowsOf(app, u"라몽 시작하기"_s).value(0);
                return !window.isEmpty();
            },
            10000));
        QProcess xprop;
        xprop.start(u"xprop"_s, {u"-id"_s, window, u"_MOTIF_WM_HINTS"_s});
        QVERIFY(xprop.waitForFinished(10000));
        // flags, functions, decorations, ...: the functions are set and lack maximise (0x10).
        const QStringList values = QString::fromUtf8(xprop.readAllStandardOutput())
                                       .section(u'=', 1)
                                       .split(u',', Qt::SkipEmptyParts);
        QVERIFY2(values.size() >= 2, qPrintable(values.join(u',')));
        bool ok = false;
        const uint flags = values[0].trimmed().toUInt(&ok, 16);
        const uint functions = values[1].trimmed().toUInt(&ok, 16);
        QVERIFY2((flags & 1) && !(functions & 0x10), qPrintable(values.join(u',')));
    }

    // What is typed into the composer and not yet added is there again after a quit.
    void aDraftOutlivesAQuit()
    {
        RealApp app;
        QVERIFY(app.start());
        QVERIFY(app.handOff({u"--show-popover"_s}));
        const QString popup = app.waitForWindow(u"^라몽$"_s, popupSize);
        QVERIFY2(!popup.isEmpty(), "no popup");
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), popup, 5000);
        xdotool({u"type"_s, u"--delay"_s, u"30"_s, u"call the bank"_s});
        xdotool({u"key"_s, u"ctrl+q"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!app.isRunning(), 10000);
        QVERIFY(app.todos().isEmpty());

        QVERIFY(app.start());
        QVERIFY(app.handOff({u"--show-popover"_s}));
        const QString again = app.waitForWindow(u"^라몽$"_s, popupSize);
        QVERIFY2(!again.isEmpty(), "no popup after the restart");
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), again, 5000);
        xdotool({u"key"_s, u"Return"_s});
        QTRY_COMPARE_WITH_TIMEOUT(app.todos().size(), 1, 5000);
        QCOMPARE(app.todos().first()[u"text"_s].toString(), u"call the bank"_s);
    }
};

QTEST_GUILESS_MAIN(TestAppWindows)
#include "tst_AppWindows.moc"
