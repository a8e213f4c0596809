/*
 * Drives the application binary as a separate process and watches it from outside, through its
 * files, its exit status and xdotool. The constructor prepares the folders and collects the
 * variables in m_environment, which every start passes on as it stands at that moment, so changes
 * to it must come first. A handOff() needs a copy already brought up by start(), since it expects
 * the new process to end at once. The free functions take a process id or a window instead, and so
 * also serve processes that no RealApp started.
 */
#include "RealApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

// m_dir is declared before the other members, so the temporary folder exists when these
// initialisers take paths inside it.
RealApp::RealApp(Home kind, const QString& home)
    : m_home(home.isEmpty() ? m_dir.filePath(u"home"_s) : home)
    , m_runtime(m_dir.filePath(u"run"_s))
    , m_environment(QProcessEnvironment::systemEnvironment())
{
    QDir().mkpath(m_home);
    // The session's runtime folder, private as the session makes it.
    QDir().mkpath(runtimeDir());
    // This is mode 0700, which the XDG base directory specification demands of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (kind == Home::settled) {
        QDir().mkpath(dataDir());
        // Without these the first start opens onboarding, registers a login item and may
        // catch up on a daily reminder time already past, each a window of its own.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        // The values reach the file at the latest when `settings` is destroyed at the end of this
        // block, before any launch can read them.
        settings.setValue(u"onboarded"_s, true);
        settings.setValue(u"autoLaunchDefaulted"_s, true);
        settings.setValue(u"timesText"_s, QString());
    }
    // dataDir() and settingsFile() spell out paths below these same folders, so a change here must
    // be made there too.
    m_environment.insert(u"HOME"_s, m_home);
    m_environment.insert(u"XDG_CONFIG_HOME"_s, m_home + u"/config"_s);
    m_environment.insert(u"XDG_DATA_HOME"_s, m_home + u"/data"_s);
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir());
    // CTest runs every test offscreen; the app must show on the test's desktop, and picks
    // its platform there as it does for a user.
    m_environment.remove(u"QT_QPA_PLATFORM"_s);
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
}

RealApp::~RealApp()
{
    if (m_app.state() == QProcess::NotRunning)
        return;
    // The app gets five seconds to quit before it is killed. The members go only after this body,
    // so its folders are still there while it shuts down.
    m_app.terminate();
    if (!m_app.waitForFinished(5000)) {
        m_app.kill();
        m_app.waitForFinished(2000);
    }
}

void RealApp::useHomeOf(const RealApp& first)
{
    // The paths still point into the folders of `first`, which must therefore outlive this copy.
    // The environment is a copy, so later changes to either side stay there.
    m_home = first.m_home;
    m_runtime = first.m_runtime;
    m_environment = first.m_environment;
}

QString RealApp::runtimeDir() const
{
    return m_runtime;
}

QString RealApp::dataDir() const
{
    return m_home + u"/data/Ruk"_s;
}

QString RealApp::todoFile() const
{
    return dataDir() + u"/todos.json"_s;
}

QString RealApp::settingsFile() const
{
    return m_home + u"/config/Ruk/Ruk.ini"_s;
}

void RealApp::writeTodos(const QJsonArray& todos)
{
    QDir().mkpath(dataDir());
    QFile file(todoFile());
    // Opening for writing only truncates the file, so the array replaces the earlier list.
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(todos).toJson());
}

QJsonArray RealApp::todos() const
{
    QFile file(todoFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Content that does not parse as a JSON array also gives an empty array.
    return QJsonDocument::fromJson(file.readAll()).array();
}

bool RealApp::launch(const QStringList& arguments)
{
    m_app.setProcessEnvironment(m_environment);
    m_app.start(binary(), arguments);
    return m_app.waitForStarted();
}

bool RealApp::launchThrough(const QString& program, const QStringList& before,
                            const QStringList& arguments)
{
    m_app.setProcessEnvironment(m_environment);
    // With program "p", before {"a"} and arguments {"b"} the command is: p a <binary> b. m_app
    // follows `program`, so pid() is the app's own only if that program replaces itself with the
    // binary.
    m_app.start(program, before + QStringList{binary()} + arguments);
    return m_app.waitForStarted();
}

bool RealApp::start(const QStringList& arguments)
{
    if (!launch(arguments))
        return false;
    // Ready for a later start once its instance socket is there; until then a later start
    // would take over as the first copy.
    const QString socket = m_environment.value(u"XDG_RUNTIME_DIR"_s) + u"/ramong/instance.sock"_s;
    // Waiting for the exit in slices of 50 ms doubles as the pause between looks at the socket,
    // and ends the loop early when the app dies. Both conditions are checked again afterwards,
    // because the deadline or an exit may have ended it.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(socket) && isRunning() && !deadline.hasExpired())
        m_app.waitForFinished(50);
    return QFileInfo::exists(socket) && isRunning();
}

bool RealApp::handOff(const QStringList& arguments)
{
    // A process object of its own leaves m_app following the first copy. A start that became the
    // first copy itself would keep running, time out here and give false.
    QProcess later;
    later.setProcessEnvironment(m_environment);
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start(binary(), arguments);
    return later.waitForFinished(10000) && later.exitStatus() == QProcess::NormalExit &&
           later.exitCode() == 0;
}

CommandRun RealApp::run(const QStringList& arguments, int ms, const QString& input) const
{
    return runCommand(binary(), arguments, input, m_environment, ms);
}

QString RealApp::binary()
{
    return QStringLiteral(RUK_APP_BINARY);
}

bool RealApp::exits(int ms)
{
    // waitForFinished() returns false for a process that has already ended, hence the look at the
    // state first. The exit code plays no part: an exit with 1 is still true, and a death by
    // signal is false.
    if (m_app.state() != QProcess::NotRunning && !m_app.waitForFinished(ms))
        return false;
    return m_app.exitStatus() == QProcess::NormalExit;
}

bool RealApp::terminate(int ms)
{
    // An app that lets SIGTERM kill it counts as crashed, so true means that it handled the signal
    // and quit by itself.
    m_app.terminate();
    return exits(ms);
}

QString RealApp::output()
{
    // Reading empties the buffer, so a second call returns only what has arrived since the first.
    return QString::fromUtf8(m_app.readAllStandardOutput());
}

QString RealApp::errors()
{
    return QString::fromUtf8(m_app.readAllStandardError());
}

QString xdotool(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(u"xdotool"_s, arguments);
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString RealApp::waitForWindow(const QString& title, QSize size, int ms) const
{
    // The leading :: is needed, as the member of the same name would hide the free function.
    return ::waitForWindow(pid(), title, size, ms, m_environment);
}

QStringList visibleWindows(qint64 pid, const QString& title, QSize size,
                           const QProcessEnvironment& environment)
{
    QStringList found;
    QStringList search{u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)};
    // xdotool reads the name as a regular expression, so a plain title also matches a longer one
    // containing it.
    if (!title.isEmpty())
        search << u"--name"_s << title;
    const QString list = xdotool(search, environment);
    // An invalid size, which a default QSize is, accepts any window and saves the extra xdotool
    // call for each one.
    for (const QString& window : list.split(u'\n', Qt::SkipEmptyParts))
        if (!size.isValid() || windowGeometry(window, environment).size() == size)
            found.append(window);
    return found;
}

QString waitForWindow(qint64 pid, const QString& title, QSize size, int ms,
                      const QProcessEnvironment& environment)
{
    QString window;
    // The result can be dropped, because `window` stays empty when the time runs out: value(0) of
    // an empty list is an empty string.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            window = visibleWindows(pid, title, size, environment).value(0);
            return !window.isEmpty();
        },
        ms));
    return window;
}

bool processRuns(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The name in parentheses may itself hold spaces or ')', so the state letter is found from the
    // last ')': "42 (a) b) Z 1" gives "Z", a zombie.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

QRect windowGeometry(const QString& window, const QProcessEnvironment& environment)
{
    QRect rect;
    for (const QString& line :
         xdotool({u"getwindowgeometry"_s, u"--shell"_s, window}, environment).split(u'\n')) {
        // A line such as "WIDTH=640" gives 640. Moving an edge keeps the size and setting a size
        // keeps the corner, so the order of the lines does not matter. Without output the
        // rectangle stays empty.
        const int value = line.section(u'=', 1).toInt();
        if (line.startsWith(u"X="))
            rect.moveLeft(value);
        else if (line.startsWith(u"Y="))
            rect.moveTop(value);
        else if (line.startsWith(u"WIDTH="))
            rect.setWidth(value);
        else if (line.startsWith(u"HEIGHT="))
            rect.setHeight(value);
    }
    return rect;
}
