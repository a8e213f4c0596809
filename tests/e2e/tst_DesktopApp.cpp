#include "MakeTodo.h"
#include "RealApp.h"
#include "TypedText.h"
#include "core/todos/TodoJson.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize popupSize{400, 560};
constexpr QSize reminderSize{520, 560};

QString run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QRect geometry(const QString& window)
{
    return windowGeometry(window);
}

void press(const QString& window, const QString& key)
{
    xdotool({u"windowactivate"_s, u"--sync"_s, window});
    xdotool({u"key"_s, key});
}

void clickAt(QPoint point, int button = 1)
{
    xdotool({u"mousemove"_s, QString::number(point.x()), QString::number(point.y()), u"click"_s,
             QString::number(button)});
}

} // namespace

// The real app on a throw-away desktop (Xvfb, openbox, trayer), used as a person would:
// through the tray icon, the keyboard and xdg-open. Each step is photographed when
// RUK_SCREENSHOT_DIR names a folder.
class TestDesktopApp : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RealApp> m_app;
    // The other programs of a case: another application, the input method, the bus watcher.
    QList<QProcess*> m_processes;

    QString home() const { return m_app->home(); }
    QString todoFile() const { return m_app->todoFile(); }
    QString settingsFile() const { return m_app->settingsFile(); }
    QProcessEnvironment environment() const { return m_app->environment(); }

    void makeApp(RealApp::Home kind)
    {
        m_app = std::make_unique<RealApp>(kind);
        m_app->environment().insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // GLib helpers (xdg-open's, the input method's) keep settings in memory, not in dconf.
        m_app->environment().insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    }

    // Starts the app and returns its process id.
    qint64 startApp() { return m_app->launch() ? m_app->pid() : 0; }

    QProcess* start(const QString& program, const QStringList& arguments)
    {
        auto* process = new QProcess(this);
        m_processes.prepend(process);
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(program, arguments);
        return process;
    }

    // The icon trayer embedded: the app's window of that name that is larger than a pixel.
    QString trayIcon(qint64 pid)
    {
        QString icon;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                const QString list = xdotool(
                    {u"search"_s, u"--pid"_s, QString::number(pid), u"--name"_s, u"^Ruk$"_s});
                for (const QString& window : list.split(u'\n', Qt::SkipEmptyParts)) {
                    const QRect rect = geometry(window);
                    if (rect.width() >= 16 && rect.width() <= 64 && rect.top() < 40)
                        icon = window;
                }
                return !icon.isEmpty();
            },
            10000));
        return icon;
    }

    // Waits `paintMs` first: a window found by xdotool, or a change it shows, may not have
    // painted yet, and nothing tells when it has.
    void screenshot(const QString& step, int paintMs = 300)
    {
        const QString folder = qEnvironmentVariable("RUK_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(paintMs);
        run(u"import"_s,
            {u"-window"_s, u"root"_s, QDir(folder).filePath(u"e2e-%1.png"_s.arg(step))});
    }

    QJsonArray todos() const { return m_app->todos(); }

    bool hasTodo(const QString& text) const
    {
        for (const QJsonValue& todo : todos())
            if (todo[u"text"_s].toString() == text)
                return true;
        return false;
    }

    // Opens the popup with a click on the icon and returns its window. A click that lands
    // while the just started app is still setting up is lost, as it would be for a person,
    // who would click again.
    QString openPopup(qint64 pid, const QString& icon)
    {
        QString popup;
        for (int attempt = 0; attempt < 3 && popup.isEmpty(); ++attempt) {
            clickAt(geometry(icon).center());
            popup = waitForWindow(pid, u"^라몽$"_s, popupSize, 3000);
        }
        return popup;
    }

    // The app's visible windows, whatever their title: its menu has none.
    static int shownWindows(qint64 pid) { return int(visibleWindows(pid, {}).size()); }

    // "라몽 종료" in the icon's menu, which some trays show on any click; false when no menu
    // showed.
    bool quitFromTrayMenu(qint64 pid, const QString& icon)
    {
        const int before = shownWindows(pid);
        clickAt(geometry(icon).center(), 3);
        if (!QTest::qWaitFor([&] { return shownWindows(pid) > before; }, 5000))
            return false;
        // The last item: quitting is always at the bottom.
        xdotool({u"key"_s, u"Up"_s});
        xdotool({u"key"_s, u"Return"_s});
        return true;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs an X server with a tray (scripts/with-desktop.sh) and xdotool");
        if (run(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}).indexOf(u"window id"_s) <
            0)
            QSKIP("needs a window manager on the X server (scripts/with-desktop.sh)");
    }

    void init() { makeApp(RealApp::Home::settled); }

    void cleanup()
    {
        for (QProcess* process : std::as_const(m_processes)) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
        qDeleteAll(m_processes);
        m_processes.clear();
        m_app.reset();
    }

    void trayClickOpensThePopupAndATimePhraseBecomesAReminder()
    {
        const qint64 app = startApp();
        const QString icon = trayIcon(app);
        QVERIFY2(!icon.isEmpty(), "no tray icon appeared");
        screenshot(u"1-tray"_s);

        const QString popup = openPopup(app, icon);
        QVERIFY2(!popup.isEmpty(), "a click on the icon showed no popup");
        const QRect placed = geometry(popup);
        QVERIFY2(placed.top() > geometry(icon).bottom(), "the popup does not hang under the icon");
        QVERIFY(QRect(0, 0, 1280, 800).contains(placed));
        screenshot(u"2-popup"_s);

        // The field has the focus at once: typing needs no click.
        TypedText::type(u"10분 뒤 전화하기"_s);
        xdotool({u"key"_s, u"Return"_s});
        QTRY_COMPARE_WITH_TIMEOUT(todos().size(), 1, 5000);
        const QJsonObject todo = todos().first().toObject();
        QCOMPARE(todo[u"text"_s].toString(), u"전화하기"_s);
        const QDateTime created =
            QDateTime::fromString(todo[u"createdAt"_s].toString(), Qt::ISODate);
        const QDateTime remind = QDateTime::fromString(todo[u"remindAt"_s].toString(), Qt::ISODate);
        QVERIFY(created.isValid() && remind.isValid());
        QVERIFY2(qAbs(created.secsTo(remind) - 600) <= 1, qPrintable(remind.toString()));
        screenshot(u"3-added"_s);

        // A second click on the icon closes it again.
        QTest::qWait(400); // past the guard against the click that closed it
        clickAt(geometry(icon).center());
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(app, u"^라몽$"_s, popupSize).isEmpty(), 5000);
    }

    void hotKeyFromAnotherApplicationOpensThePopupWithTheInputFocused()
    {
        if (QStandardPaths::findExecutable(u"xterm"_s).isEmpty())
            QSKIP("needs xterm as the other application");
        const qint64 app = startApp();
        QVERIFY(!trayIcon(app).isEmpty());
        QProcess* other = start(u"xterm"_s, {u"-title"_s, u"other-app"_s});
        const QString terminal = waitForWindow(other->processId(), u"^other-app$"_s);
        QVERIFY2(!terminal.isEmpty(), "xterm did not appear");
        xdotool({u"windowactivate"_s, u"--sync"_s, terminal});
        screenshot(u"4-other-app"_s);

        xdotool({u"key"_s, u"ctrl+alt+p"_s});
        QVERIFY2(!waitForWindow(app, u"^라몽$"_s, popupSize).isEmpty(),
                 "Ctrl+Alt+P showed no popup");
        screenshot(u"5-hotkey"_s);
        TypedText::type(u"우유 사기"_s);
        xdotool({u"key"_s, u"Return"_s});
        QTRY_VERIFY_WITH_TIMEOUT(hasTodo(u"우유 사기"_s), 5000);

        // Back to the other application: the popup goes, as a transient popup does.
        clickAt(geometry(terminal).center());
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(app, u"^라몽$"_s, popupSize).isEmpty(), 5000);
    }

    void hangulInputMethodAddsExactlyOneTodo()
    {
        // The input method is set up for the whole session bus, so only inside the throw-away
        // desktop, never in the developer's own session.
        if (qEnvironmentVariableIsEmpty("RUK_DESKTOP_INNER") ||
            QStandardPaths::findExecutable(u"ibus-daemon"_s).isEmpty() ||
            !QFile::exists(u"/usr/libexec/ibus-memconf"_s) ||
            !QFile::exists(u"/usr/share/ibus/component/hangul.xml"_s))
            QSKIP("needs ibus with ibus-hangul inside scripts/with-desktop.sh");
        start(u"ibus-daemon"_s, {u"--replace"_s, u"--single"_s, u"--panel=disable"_s, u"--xim"_s,
                                 u"--config=disable"_s});
        // The engine keeps its settings in memory: no dconf on a bare machine.
        QVERIFY(QTest::qWaitFor(
            [&] { return run(u"ibus"_s, {u"list-engine"_s}, environment()).contains(u"hangul"_s); },
            10000));
        start(u"/usr/libexec/ibus-memconf"_s, {u"--ibus"_s});
        // The engine is chosen once the configuration service answers.
        QTRY_VERIFY_WITH_TIMEOUT((run(u"ibus"_s, {u"engine"_s, u"hangul"_s}, environment()),
                                  run(u"ibus"_s, {u"engine"_s}, environment()) == u"hangul"_s),
                                 10000);

        m_app->environment().insert(u"QT_IM_MODULE"_s, u"ibus"_s);
        const qint64 app = startApp();
        const QString icon = trayIcon(app);
        QVERIFY(!icon.isEmpty());
        QVERIFY(!openPopup(app, icon).isEmpty());

        // Into Hangul mode, then the two-set keys of 전화하기; the last syllable is still being
        // composed when Return comes.
        xdotool({u"key"_s, u"shift+space"_s});
        for (const QString& key : u"w j s g h k g k r l"_s.split(u' '))
            xdotool({u"key"_s, key});
        screenshot(u"13-hangul-composing"_s);
        xdotool({u"key"_s, u"Return"_s});
        QTRY_COMPARE_WITH_TIMEOUT(todos().size(), 1, 5000);
        // Fixed on purpose: a second to-do from the syllable still being composed must not
        // follow within a second.
        QTest::qWait(1000);
        QCOMPARE(todos().size(), 1);
        QCOMPARE(todos().first()[u"text"_s].toString(), u"전화하기"_s);
        screenshot(u"14-hangul-added"_s);
    }

    void statusNotifierHostSeesTheCountTheMenuAndTheClickPlace()
    {
        // KDE's and GNOME's AppIndicator way: a watcher on the session bus with a host.
        if (qEnvironmentVariableIsEmpty("RUK_DESKTOP_INNER") ||
            QStandardPaths::findExecutable(u"dbus-send"_s).isEmpty())
            QSKIP("needs the session bus of scripts/with-desktop.sh and dbus-send");
        QVERIFY(QDir().mkpath(m_app->dataDir()));
        QFile file(todoFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"([{"createdAt":"2026-12-30T09:00:00Z","done":false,"guideState":"none",
                       "id":"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B","text":"하나"},
                      {"createdAt":"2026-12-30T09:00:00Z","done":false,"guideState":"none",
                       "id":"1B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B","text":"둘"},
                      {"createdAt":"2026-12-30T09:00:00Z","done":true,"guideState":"none",
                       "id":"2B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B","text":"끝난 일"}])");
        file.close();
        // Its lines tell when it is ready and which item registered.
        auto* watcher = new QProcess(this);
        m_processes.prepend(watcher);
        watcher->setProcessEnvironment(environment());
        watcher->start(u"/usr/bin/python3"_s,
                       {QStringLiteral(RUK_SOURCE_DIR "/tests/support/sni_watcher.py")});
        QVERIFY(QTest::qWaitFor([&] { return watcher->canReadLine(); }, 10000));
        QCOMPARE(watcher->readLine().trimmed(), QByteArray("ready"));

        const qint64 app = startApp();
        QString item;
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (watcher->canReadLine()) {
                    const QString line = QString::fromUtf8(watcher->readLine().trimmed());
                    if (line.startsWith(u"registered "_s))
                        item = line.mid(11);
                }
                return !item.isEmpty();
            },
            10000));
        // The item's bus name and path, as hosts split "name/path" or take the default path.
        const QString service = item.section(u'/', 0, 0);
        const QString path =
            item.contains(u'/') ? u"/"_s + item.section(u'/', 1) : u"/StatusNotifierItem"_s;
        auto send = [&](const QStringList& call) {
            return run(u"dbus-send"_s,
                       QStringList{u"--session"_s, u"--print-reply"_s, u"--dest="_s + service} +
                           call);
        };
        const QString toolTip = send({path, u"org.freedesktop.DBus.Properties.Get"_s,
                                      u"string:org.kde.StatusNotifierItem"_s, u"string:ToolTip"_s});
        QVERIFY2(toolTip.contains(u"라몽 · 남은 할 일 2개"_s), qPrintable(toolTip));

        const QString layout = send({u"/MenuBar"_s, u"com.canonical.dbusmenu.GetLayout"_s,
                                     u"int32:0"_s, u"int32:-1"_s, u"array:string:"_s});
        const qsizetype open = layout.indexOf(u"열기"_s);
        const qsizetype quit = layout.indexOf(u"라몽 종료"_s);
        QVERIFY2(open >= 0 && quit > open, qPrintable(layout));

        // A click on the panel at (900, 10): the popup hangs under that place.
        send({path, u"org.kde.StatusNotifierItem.Activate"_s, u"int32:900"_s, u"int32:10"_s});
        const QString popup = waitForWindow(app, u"^라몽$"_s, popupSize);
        QVERIFY2(!popup.isEmpty(), "Activate showed no popup");
        const QRect placed = geometry(popup);
        QVERIFY2(placed.top() > 10 && qAbs(placed.center().x() - 900) <= 2,
                 qPrintable(u"%1,%2"_s.arg(placed.x()).arg(placed.y())));
        screenshot(u"15-status-notifier-popup"_s);

        // The count follows the list.
        xdotool({u"windowactivate"_s, u"--sync"_s, popup});
        TypedText::type(u"셋"_s);
        xdotool({u"key"_s, u"Return"_s});
        QTRY_VERIFY_WITH_TIMEOUT(send({path, u"org.freedesktop.DBus.Properties.Get"_s,
                                       u"string:org.kde.StatusNotifierItem"_s, u"string:ToolTip"_s})
                                     .contains(u"라몽 · 남은 할 일 3개"_s),
                                 5000);
    }

    void dueReminderOpensTheFloatingWindowAndConfirmClosesIt()
    {
        const QString due = QDateTime::currentDateTimeUtc().addSecs(4).toString(Qt::ISODate);
        const QJsonObject todo{{u"createdAt"_s, u"2026-12-30T09:00:00Z"_s},
                               {u"done"_s, false},
                               {u"guideState"_s, u"none"_s},
                               {u"id"_s, u"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B"_s},
                               {u"remindAt"_s, due},
                               {u"text"_s, u"약 먹기"_s}};
        m_app->writeTodos({todo});

        const qint64 app = startApp();
        QVERIFY(!trayIcon(app).isEmpty());
        QVERIFY(visibleWindows(app, u"^라몽$"_s, reminderSize).isEmpty());
        const QString window = waitForWindow(app, u"^라몽$"_s, reminderSize, 15000);
        QVERIFY2(!window.isEmpty(), "the due reminder opened no window");
        screenshot(u"6-reminder"_s);
        // It fires once: the reminder is cleared in the file.
        QTRY_VERIFY_WITH_TIMEOUT(!todos().first()[u"remindAt"_s].isString(), 5000);
        // Above other windows and on every workspace.
        const QString state =
            run(u"xprop"_s, {u"-id"_s, window, u"_NET_WM_STATE"_s, u"_NET_WM_DESKTOP"_s});
        QVERIFY2(state.contains(u"_NET_WM_STATE_ABOVE"_s), qPrintable(state));
        QVERIFY2(state.contains(u"4294967295"_s), qPrintable(state));

        // "확인" is the window's default button, once the first second, in which the window
        // takes no key, is over.
        QTest::qWait(1300);
        press(window, u"Return"_s);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(app, u"^라몽$"_s, reminderSize).isEmpty(), 5000);
        QVERIFY(m_app->isRunning());
    }

    void firstStartOnboardsAndHandedOverOptionsReuseTheirWindow()
    {
        // Nothing settled: the very first start of this user.
        makeApp(RealApp::Home::fresh);
        const qint64 app = startApp();
        QVERIFY(!trayIcon(app).isEmpty());
        QVERIFY2(!waitForWindow(app, u"^라몽 시작하기$"_s).isEmpty(),
                 "the first start showed no onboarding");
        QVERIFY(QFile::exists(home() + u"/config/autostart/ramong.desktop"_s));
        screenshot(u"16-first-start"_s);

        // --remind-now from a later start, with nothing active: the window opens empty.
        QVERIFY(m_app->handOff({u"--remind-now"_s}));
        const QString reminder = waitForWindow(app, u"^라몽$"_s, reminderSize);
        QVERIFY2(!reminder.isEmpty(), "--remind-now opened no window");
        const QRect first = geometry(reminder);
        xdotool({u"windowmove"_s, reminder, u"0"_s, u"300"_s});
        QTRY_VERIFY(geometry(reminder).left() < first.left());

        // Again: the same window, centred again (within the frame the manager adds, which
        // is known only once the window has been shown).
        QVERIFY(m_app->handOff({u"--remind-now"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(
            (geometry(reminder).topLeft() - first.topLeft()).manhattanLength() <= 24, 5000);
        QVERIFY(qAbs(geometry(reminder).center().x() - 640) <= 16);
        QCOMPARE(visibleWindows(app, u"^라몽$"_s, reminderSize), QStringList{reminder});
        screenshot(u"17-remind-now"_s);
    }

    void secondPlainStartOffersTheRunningCopysPopup()
    {
        const qint64 app = startApp();
        QVERIFY(!trayIcon(app).isEmpty());

        RealApp second;
        second.useHomeOf(*m_app);
        QVERIFY(second.launch());
        const QString alert = second.waitForWindow(u"^라몽$"_s);
        QVERIFY2(!alert.isEmpty(), "the second start showed no alert");
        QVERIFY(geometry(alert).width() >= 440);
        screenshot(u"7-running-alert"_s);

        press(alert, u"Return"_s);
        QVERIFY(second.exits(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(!waitForWindow(app, u"^라몽$"_s, popupSize).isEmpty(),
                 "the running copy did not open its popup");
        screenshot(u"8-popup-of-running-copy"_s);
    }

    void connectLinkThroughXdgOpenAsksAndShowsTheConnectedTool()
    {
        if (QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty())
            QSKIP("needs xdg-utils");
        const QString tool = home() + u"/.local/bin/claude"_s;
        QVERIFY(QDir().mkpath(home() + u"/.local/bin"_s));
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncat >/dev/null\necho 연결됨\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);

        // The desktop entry that `cmake --install` writes, with the binary it installs, and the
        // handler steps of the README. Through xdg-open's own path: openbox is no desktop
        // environment it knows.
        const QString prefix = home() + u"/prefix"_s;
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        install.start(u"cmake"_s,
                      {u"--install"_s, QStringLiteral(RUK_BINARY_DIR), u"--prefix"_s, prefix});
        QVERIFY(install.waitForFinished(60000));
        QCOMPARE(install.exitCode(), 0);
        QVERIFY(QDir().mkpath(home() + u"/data/applications"_s));
        QVERIFY(QFile::copy(prefix + u"/share/applications/ramong.desktop"_s,
                            home() + u"/data/applications/ramong.desktop"_s));
        QProcess* mime =
            start(u"xdg-mime"_s, {u"default"_s, u"ramong.desktop"_s, u"x-scheme-handler/ramong"_s,
                                  u"x-scheme-handler/ruk"_s});
        QVERIFY(mime->waitForFinished(10000));

        const qint64 app = startApp();
        QVERIFY(!trayIcon(app).isEmpty());
        QProcess* open = start(u"xdg-open"_s, {u"ramong://connect?provider=claude&path="_s + tool});
        QVERIFY(open->waitForFinished(15000));

        QString confirm;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The tray icon's own window bears the app's name too: the alert is the one
                // that is neither the icon nor the popup.
                for (const QString& window : visibleWindows(app, u"^라몽$"_s)) {
                    const QSize size = geometry(window).size();
                    if (size != popupSize && size.width() > 100)
                        confirm = window;
                }
                return !confirm.isEmpty();
            },
            10000));
        screenshot(u"9-link-confirmation"_s);
        // A question that comes up on its own takes no key in its first second.
        QTest::qWait(1300);
        press(confirm, u"Return"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            QSettings(settingsFile(), QSettings::IniFormat).value(u"provider"_s).toString(),
            u"claude"_s, 15000);
        // Onboarding comes forward with the connected row once the test has passed.
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(app, u"^라몽 시작하기$"_s).isEmpty(), 10000);
        screenshot(u"10-link-connected"_s, 800);
    }

    void aClickWhileALongListLoadsOpensThePopupAndNothingIsWritten()
    {
        // The icon comes up before 100,000 to-dos are loaded; a click on it at once is read
        // once they are, and the list is not written back, empty or in part, on the way out.
        QList<Todo> list;
        list.reserve(100'000);
        for (int i = 0; i < 100'000; ++i)
            list.append(makeTodo(u"할 일 %1번"_s.arg(i), i % 4 == 0));
        const QByteArray written = encodeTodoList(list);
        {
            QDir().mkpath(QFileInfo(todoFile()).path());
            QFile file(todoFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(written), written.size());
        }

        const qint64 app = startApp();
        const QString icon = trayIcon(app);
        QVERIFY(!icon.isEmpty());
        QVERIFY2(!openPopup(app, icon).isEmpty(), "a click showed no popup");
        screenshot(u"13-long-list"_s);
        QVERIFY(m_app->terminate());
        QFile file(todoFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == written);
    }

    void quittingWhileTheSaveFailsAsksFirst()
    {
        const qint64 app = startApp();
        const QString icon = trayIcon(app);
        QVERIFY(!icon.isEmpty());
        // A folder in the file's place: every save fails, whoever runs the test.
        QVERIFY(QDir().mkpath(todoFile() + u"/blocker"_s));

        QVERIFY(!openPopup(app, icon).isEmpty());
        TypedText::type(u"보고서 쓰기"_s);
        xdotool({u"key"_s, u"Return"_s});
        screenshot(u"11-save-failed"_s, 800);

        QVERIFY(quitFromTrayMenu(app, icon));
        QString question;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QString& window : visibleWindows(app, u"^라몽$"_s))
                    if (geometry(window).size() != popupSize)
                        question = window;
                return !question.isEmpty();
            },
            10000));
        screenshot(u"12-quit-question"_s);
        // "취소" is the default and the escape answer: the app stays.
        press(question, u"Escape"_s);
        QVERIFY(!m_app->process().waitForFinished(1500));

        // With the disk writable again the retry saves, and the app quits without asking.
        QVERIFY(QDir(todoFile()).removeRecursively());
        QVERIFY(quitFromTrayMenu(app, icon));
        QVERIFY(m_app->exits(10000));
        QCOMPARE(m_app->exitCode(), 0);
        QVERIFY(hasTodo(u"보고서 쓰기"_s));
    }
};

QTEST_GUILESS_MAIN(TestDesktopApp)
#include "tst_DesktopApp.moc"
