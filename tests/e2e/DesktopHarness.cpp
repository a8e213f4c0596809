/*
 * Runs the current test a second time inside a script that provides a richer desktop, and turns
 * the child's exit status and result file into one verdict. A variable set for the child marks it
 * as a rerun, so that it does not start another. Separately, output() runs short command-line
 * tools for the bus check and the screenshots, where a tool that fails simply gives nothing.
 */
#include "DesktopHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace DesktopHarness {

namespace {

constexpr char rerunVariable[] = "RUK_E2E_RERUN";

} // namespace

bool isRerun()
{
    return !qEnvironmentVariableIsEmpty(rerunVariable);
}

Rerun rerunInside(const QString& script, const QStringList& options)
{
    // One row of a table runs alone, as "function:row".
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        test += u':' + QString::fromUtf8(QTest::currentDataTag());
    QTemporaryDir dir;
    const QString results = dir.filePath(u"results.txt"_s);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(rerunVariable), u"1"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The test writes its log twice: to the file parsed below, and to "-", standard output, which
    // the forwarded channels show in the outer test's log.
    child.start(u"bash"_s, QStringList{QStringLiteral(RUK_SOURCE_DIR "/scripts/") + script} +
                               options +
                               QStringList{QCoreApplication::applicationFilePath(), test, u"-o"_s,
                                           results + u",txt"_s, u"-o"_s, u"-,txt"_s});
    // The result starts as failed, so a return that fills in only the message reports a failure.
    Rerun rerun;
    if (!child.waitForFinished(180000)) {
        // Asked first, the script takes its desktop down with it.
        child.terminate();
        if (!child.waitForFinished(5000)) {
            child.kill();
            child.waitForFinished();
        }
        rerun.message = script + u" did not finish in three minutes"_s;
        return rerun;
    }
    QFile file(results);
    // The test executable creates this file, so without it the script ended before the test began.
    if (!file.open(QIODevice::ReadOnly)) {
        // 77: the script could not start its session on this machine and said why above.
        if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 77) {
            rerun.result = Rerun::Result::skipped;
            rerun.message = script + u" could not start its session here"_s;
        } else {
            rerun.message =
                script + u" did not run the test (exit status %1)"_s.arg(child.exitCode());
        }
        return rerun;
    }
    QStringList failures;
    QString skip;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The reason of a skip is all that follows the first ')': "SKIP   : T::f() no bus (yet)"
    // leaves "no bus (yet)", as section() runs on to the end of the line.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(u"SKIP"))
            skip = lines[i].section(u')', 1).trimmed();
        else if (lines[i].startsWith(u"FAIL!") || lines[i].startsWith(u"XPASS"))
            // A message may run over several lines; its location line ends it.
            for (qsizetype j = i; j < lines.size(); ++j) {
                failures << lines[j];
                if (lines[j].trimmed().startsWith(u"Loc:"))
                    break;
            }
    }
    // A skipped test exits with 0 just as a passed one does, so only the skip text tells them
    // apart.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && failures.isEmpty()) {
        rerun.result = skip.isEmpty() ? Rerun::Result::passed : Rerun::Result::skipped;
        rerun.message = skip;
    } else {
        rerun.message =
            failures.isEmpty()
                ? u"the test failed inside %1 (exit status %2)"_s.arg(script).arg(child.exitCode())
                : failures.join(u'\n');
    }
    return rerun;
}

std::optional<QByteArray> output(const QString& program, const QStringList& arguments,
                                 int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // This is also false when the program could not start, so a missing tool gives nothing, as a
    // timeout does.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool accessibilityBusRuns()
{
    if (qEnvironmentVariableIsEmpty("RUK_DESKTOP_ATSPI") ||
        qEnvironmentVariableIsEmpty("DISPLAY") ||
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    // NameHasOwner only asks and starts no service. The reply holds "boolean true" or "boolean
    // false".
    const auto owned = output(
        u"dbus-send"_s, {u"--session"_s, u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s,
                         u"/"_s, u"org.freedesktop.DBus.NameHasOwner"_s, u"string:org.a11y.Bus"_s});
    return owned && owned->contains("true");
}

void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("RUK_SCREENSHOT_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    const QString file = dir + u"/e2e-"_s + name + u".png"_s;
    // Sway's socket variable marks a Wayland session, which grim captures; otherwise import takes
    // the X root window. The outcome is ignored, so a missing tool costs the picture and not the
    // test.
    if (qEnvironmentVariableIsSet("SWAYSOCK"))
        output(u"grim"_s, {file});
    else
        output(u"import"_s, {u"-window"_s, u"root"_s, file});
}

} // namespace DesktopHarness
