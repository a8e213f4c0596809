#include "platform/Workspace.h"

#include <QProcess>
#include <QStandardPaths>

#include <array>
#include <utility>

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

QStringList Workspace::terminalCommand(const QString& script)
{
    // $TERMINAL follows the common convention of the "-e" flag (i3-sensible-terminal).
    const QString chosen = qEnvironmentVariable("TERMINAL");
    if (!chosen.isEmpty()) {
        const QString program = QStandardPaths::findExecutable(chosen);
        if (!program.isEmpty())
            return {program, QStringLiteral("-e"), script};
    }
    // xdg-terminal-exec takes the command as it is; the others need their own flag.
    static const std::array<std::pair<const char*, const char*>, 6> known = {{
        {"xdg-terminal-exec", nullptr},
        {"x-terminal-emulator", "-e"},
        {"gnome-terminal", "--"},
        {"konsole", "-e"},
        {"xfce4-terminal", "-x"},
        {"xterm", "-e"},
    }};
    for (const auto& [name, flag] : known) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(name));
        if (program.isEmpty())
            continue;
        QStringList command{program};
        if (flag)
            command << QLatin1String(flag);
        command << script;
        return command;
    }
    return {};
}
