/*
 * Runs a program to its end with the given input and environment, and returns its exit code and
 * both outputs.
 */
#include "CommandRun.h"

#include <QProcess>

CommandRun runCommand(const QString& program, const QStringList& arguments, const QString& input,
                      const QProcessEnvironment& environment, int waitMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input.toUtf8());
    // Without the end of input, a program that reads all of it would wait until the time is up.
    process.closeWriteChannel();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // After a crash exitCode() means nothing, so -1 takes its place.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
