#pragma once

#include "CommandRun.h"

#include <QJsonArray>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

// The real ramong binary as a person starts it on the desktop the test runs in: home, data,
// settings and runtime folders of its own, onboarding already done unless asked otherwise.
// Every end-to-end test starts the binary through it.
class RealApp {
public:
    enum class Home {
        // Onboarding done, start at login settled and no daily times: no window opens but the
        // one under test.
        settled,
        // An empty home: the first start of a new user.
        fresh,
    };
    // The home is a folder of its own, or `home` (made if missing) where a test lays out
    // several; the session's runtime folder is beside it, never in it.
    explicit RealApp(Home kind = Home::settled, const QString& home = {});
    // Another copy started the way a later start is: in `first`'s home, with its variables as
    // they are now (changed after this for this copy alone).
    void useHomeOf(const RealApp& first);
    ~RealApp();
    RealApp(const RealApp&) = delete;
    RealApp& operator=(const RealApp&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString home() const { return m_home; }
    QString runtimeDir() const;
    QString dataDir() const;
    QString todoFile() const;
    QString settingsFile() const;
    // Variables for the app, changed before start(). The app picks its platform as for a
    // user (the display of the test's desktop); a test that needs none sets "offscreen".
    QProcessEnvironment& environment() { return m_environment; }
    void writeTodos(const QJsonArray& todos);
    QJsonArray todos() const;
    // Keeps the app's output for output() instead of passing it on to the test's.
    void keepOutput() { m_app.setProcessChannelMode(QProcess::SeparateChannels); }

    // Starts the binary with `arguments` and waits only until it runs: for a start that is
    // meant to exit, or to be refused.
    bool launch(const QStringList& arguments = {});
    // The same, started by `program` with `before` in front of the binary (setpriv …).
    bool launchThrough(const QString& program, const QStringList& before,
                       const QStringList& arguments = {});
    // Launches and waits until it is ready for a later start: its instance socket is there.
    bool start(const QStringList& arguments = {});
    // A later start with these arguments: it hands them to the running copy and exits 0.
    bool handOff(const QStringList& arguments);
    // A later start in the same home with the variables as they are now, run to its end with
    // `input` on its standard input.
    CommandRun run(const QStringList& arguments, int ms = 20000, const QString& input = {}) const;
    // The binary every start runs.
    static QString binary();
    // Waits until it exits by itself: true for a normal exit within `ms`.
    bool exits(int ms = 20000);
    // Asks it to quit as the session does (SIGTERM) and waits: true for a normal exit.
    bool terminate(int ms = 10000);

    qint64 pid() const { return m_app.processId(); }
    bool isRunning() const { return m_app.state() == QProcess::Running; }
    int exitCode() const { return m_app.exitCode(); }
    // For what a test changes about the process itself (its limits).
    QProcess& process() { return m_app; }
    // Standard output and error so far, after keepOutput().
    QString output();
    QString errors();

    // The first visible window of the app whose title matches `title` (and whose size is
    // `size`) on the app's display, waited for up to `ms`; empty when none showed.
    QString waitForWindow(const QString& title, QSize size = {}, int ms = 30000) const;

private:
    QTemporaryDir m_dir;
    QString m_home;
    QString m_runtime;
    QProcessEnvironment m_environment;
    QProcess m_app;
};

// What xdotool printed for these arguments, on the display of `environment`.
QString xdotool(const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The visible windows of the process `pid` whose title matches `title` (any title when
// empty; and whose size is `size`), on the display of `environment`.
QStringList
visibleWindows(qint64 pid, const QString& title, QSize size = {},
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// The first of them, waited for up to `ms`; empty when none showed.
QString
waitForWindow(qint64 pid, const QString& title, QSize size = {}, int ms = 30000,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Whether the process `pid` is alive (a zombie is not): for processes the test did not start.
bool processRuns(qint64 pid);

// The X window's place and size, from xdotool.
QRect windowGeometry(const QString& window, const QProcessEnvironment& environment =
                                                QProcessEnvironment::systemEnvironment());
