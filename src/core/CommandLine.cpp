#include "CommandLine.h"

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    for (const QString& argument : arguments) {
        if (argument == u"--test-connect")
            line.testConnect = true;
        else if (argument == u"--onboarding")
            line.onboarding = true;
        else if (argument == u"--remind-now")
            line.remindNow = true;
        else if (argument == u"--show-popover")
            line.showPopover = true;
        else if (argument.startsWith(u"ramong://", Qt::CaseInsensitive) ||
                 argument.startsWith(u"ruk://", Qt::CaseInsensitive))
            line.hasLink = true;
    }
    return line;
}
