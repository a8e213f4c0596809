#include "core/CommandLine.h"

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
        else if (argument == u"--help" || argument == u"-h")
            line.help = true;
        else if (argument == u"--version")
            line.version = true;
        else if (argument.startsWith(u"ramong://", Qt::CaseInsensitive) ||
                 argument.startsWith(u"ruk://", Qt::CaseInsensitive))
            line.hasLink = true;
    }
    return line;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "사용법: ramong [옵션] [ramong://connect?provider=…&path=…]\n"
        "트레이에 머무는 할 일 알림 앱입니다. 이미 실행 중이면 옵션과 링크를 그 앱에 넘깁니다.\n"
        "\n"
        "  --show-popover   할 일 창을 엽니다 (단축키 Ctrl+Alt+P와 같습니다)\n"
        "  --remind-now     알림 창을 지금 띄웁니다\n"
        "  --onboarding     AI 연결 창을 엽니다\n"
        "  --test-connect   claude, codex, gemini 연결을 시험하고 결과를 한 줄씩 출력합니다\n"
        "  --version        버전을 출력합니다\n"
        "  -h, --help       이 도움말을 출력합니다\n");
}
