#include "platform/linux/TerminalCommand.h"

#include <QStandardPaths>

#include <array>
#include <utility>

QStringList terminalCommand(const QString& script)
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
