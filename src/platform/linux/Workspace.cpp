/*
 * Opens a script in a terminal: terminalCommand turns it into a program with its arguments, and
 * startQuietly launches that detached, so the call returns without waiting for the terminal.
 */
#include "platform/Workspace.h"

#include "platform/linux/TerminalCommand.h"

#include <QProcess>

namespace {

// Detached, with its output dropped: the desktop's helpers chatter on stderr.
bool startQuietly(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

class LinuxWorkspace final : public Workspace {
public:
    bool openInTerminal(const QString& script) override
    {
        QStringList command = terminalCommand(script);
        // Must come before takeFirst, which needs a non-empty list. No command means no process,
        // reported as false.
        if (command.isEmpty())
            return false;
        const QString program = command.takeFirst();
        return startQuietly(program, command);
    }
};

} // namespace

std::unique_ptr<Workspace> Workspace::create()
{
    return std::make_unique<LinuxWorkspace>();
}
