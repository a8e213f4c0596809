/*
 * Turns the argument list into a CommandLine record and, from that record, builds the error texts,
 * the help text and the sync helper's argument list. parse() walks the list once, asking
 * valuesOf() how many following arguments one of our options owns and qtOptionLength() how many a
 * Qt option fills, so that values are not mistaken for options. It prints nothing and never exits:
 * problems are left in fields such as unknown and missingValue, which the message methods put into
 * words. Those methods and syncHelperArguments() only read the fields, so they have meaning after
 * parse() has run.
 */
#include "core/CommandLine.h"

namespace {

// QGuiApplication's, QApplication's and the X11 platform's options: they reach us before Qt
// takes them out of the list, and a session manager restarts us with "-session ID".
constexpr const char16_t* qtOptionsWithValue[] = {u"platform",
                                                  u"platformpluginpath",
                                                  u"platformtheme",
                                                  u"plugin",
                                                  u"qwindowgeometry",
                                                  u"qwindowicon",
                                                  u"qwindowtitle",
                                                  u"session",
                                                  u"display",
                                                  u"geometry",
                                                  u"style",
                                                  u"stylesheet",
                                                  u"name",
                                                  u"title",
                                                  u"visual",
                                                  u"ncols",
                                                  u"cmap"};
// These stand alone; moving one to the table above would make parse() swallow the argument after
// it.
constexpr const char16_t* qtFlags[] = {u"reverse", u"widgetcount", u"nograb",
                                       u"dograb",  u"sync",        u"testability"};

// How many arguments a Qt option takes up (1, or 2 with its value), 0 for no Qt option.
int qtOptionLength(QStringView argument)
{
    // Qt reads "--platform" as "-platform".
    QStringView name = argument.sliced(argument.startsWith(u"--") ? 2 : 1);
    // With "=" the value sits in the same argument, so the length is 1: "-style=fusion" passes,
    // while "-platform=xcb" gives 0 and ends up as unknown.
    const qsizetype equals = name.indexOf(u'=');
    if (equals > 0) {
        const QStringView key = name.first(equals);
        return key == u"style" || key == u"stylesheet" || key == u"qmljsdebugger" ? 1 : 0;
    }
    for (const char16_t* flag : qtFlags)
        if (name == QStringView(flag))
            return 1;
    // The 2 counts the option itself, so "-session ID" covers both arguments.
    for (const char16_t* option : qtOptionsWithValue)
        if (name == QStringView(option))
            return 2;
    return 0;
}

// How many values our own option takes after it.
int valuesOf(QStringView argument)
{
    if (argument == u"--sync-setup")
        return 2;
    // An option added here also needs its own branch in parse(), where the final else takes
    // whatever is left as --add.
    if (argument == u"--export" || argument == u"--import" || argument == u"--add" ||
        argument == u"--sync-list")
        return 1;
    return 0;
}

} // namespace

// Our own options are compared before Qt's, so a name that both know is ours. Arguments that match
// nothing and do not start with "-" are passed over silently.
CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    // Turns false at "--". From then on valuesOf() is not asked and an argument with a leading "-"
    // is no longer reported as unknown.
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--test-connect")
            line.testConnect = true;
        else if (argument == u"--onboarding")
            line.onboarding = true;
        else if (argument == u"--remind-now")
            line.remindNow = true;
        else if (argument == u"--show-popover")
            line.showPopover = true;
        else if (const int values = options ? valuesOf(argument) : 0; values > 0) {
            // The last value would sit at i + values, which must be a valid index: "--sync-setup
            // URL" at i = 0 in a list of 2 gives 0 + 2 >= 2, so a value is missing. Parsing stops
            // there, and later arguments are not looked at.
            if (i + values >= arguments.size()) {
                if (line.missingValue.isEmpty())
                    line.missingValue = argument;
                break;
            }
            // Values are taken as they are, even with a leading "-": "--add --list" adds the
            // phrase "--list". Moving i past them keeps them from being read again as options.
            const QStringList taken = arguments.mid(i + 1, values);
            i += values;
            // Not a command of its own: which list --sync-setup takes.
            if (argument == u"--sync-list") {
                line.syncList = taken.constFirst();
                continue;
            }
            // Repeats are kept, so "--add a --add b" counts as two commands although addPhrase
            // holds only "b".
            line.commands.append(argument);
            if (argument == u"--sync-setup")
                line.syncSetup = taken;
            else if (argument == u"--export")
                line.exportFile = taken.constFirst();
            else if (argument == u"--import")
                line.importFile = taken.constFirst();
            else
                line.addPhrase = taken.constFirst();
        } else if (argument == u"--sync-now") {
            line.syncNow = true;
            line.commands.append(argument);
        } else if (argument == u"--list") {
            line.list = true;
            line.commands.append(argument);
        } else if (argument == u"--help" || argument == u"-h")
            line.help = true;
        else if (argument == u"--version")
            line.version = true;
        else if (argument.startsWith(u"ramong://", Qt::CaseInsensitive) ||
                 argument.startsWith(u"ruk://", Qt::CaseInsensitive))
            line.hasLink = true;
        else if (argument == u"--")
            options = false;
        else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            // A lone "-" does not get here, and "--" was handled above, so there is a name left
            // after the dashes.
            const int length = qtOptionLength(argument);
            if (length == 0 && line.unknown.isEmpty())
                line.unknown = argument;
            // The loop itself steps over one argument, so only a length of 2 skips another. An
            // unknown option skips nothing extra, and what follows it is still parsed.
            i += qMax(length, 1) - 1;
        }
    }
    // A list named without a connect would start the app and drop the name unsaid.
    if (line.syncList && line.syncSetup.isEmpty() && line.unknown.isEmpty())
        line.unknown = QStringLiteral("--sync-list");
    return line;
}

QString CommandLine::unknownMessage() const
{
    return QStringLiteral("ramong: 알 수 없는 옵션입니다: %1\n").arg(unknown);
}

// Lists the commands in the order given, for example "--add, --list".
QString CommandLine::twoCommandsMessage() const
{
    return QStringLiteral("ramong: 명령은 한 번에 하나만 할 수 있어요: %1\n")
        .arg(commands.join(QStringLiteral(", ")));
}

QString CommandLine::missingValueMessage() const
{
    return QStringLiteral("ramong: %1 뒤에 값이 필요해요\n").arg(missingValue);
}

// The first match wins, so with several commands the later ones would be left out; commands is
// what reveals that case.
QStringList CommandLine::syncHelperArguments() const
{
    if (syncNow)
        return {QStringLiteral("--sync")};
    // parse() fills syncSetup with both values or leaves it empty. "--sync-setup URL USER
    // --sync-list Work" becomes "--connect URL USER --list Work", where --list names a list,
    // unlike our own --list.
    if (syncSetup.size() == 2)
        return QStringList{QStringLiteral("--connect"), syncSetup.at(0), syncSetup.at(1)} +
               (syncList ? QStringList{QStringLiteral("--list"), *syncList} : QStringList());
    // Tests whether the option was given, not whether its text is empty, so an empty file name is
    // still passed on.
    if (exportFile)
        return {QStringLiteral("--export"), *exportFile};
    if (importFile)
        return {QStringLiteral("--import"), *importFile};
    // Also the result for --add and --list, which are not sync helper commands.
    return {};
}

QString CommandLine::usage()
{
    // The adjacent literals join into one string, so a line ends only at "\n"; several sentences
    // run on across two literals.
    return QStringLiteral(
        "사용법: ramong [옵션] [ramong://connect?provider=…&path=…]\n"
        "트레이에 머무는 할 일 알림 앱입니다. 이미 실행 중이면 옵션과 링크를 그 앱에 넘깁니다.\n"
        "\n"
        "  --show-popover   할 일 창을 엽니다 (단축키 Ctrl+Alt+P와 같습니다)\n"
        "  --remind-now     알림 창을 지금 띄웁니다\n"
        "  --onboarding     AI 연결 창을 엽니다\n"
        "  --test-connect   claude, codex, gemini 연결을 시험하고 결과를 한 줄씩 출력합니다\n"
        "\n"
        "할 일 (실행 중인 라몽이 있으면 그 앱이, 없으면 할 일 파일에 바로 합니다):\n"
        "  --add \"내일 9시 회의\"     할 일을 더합니다. 앞의 시간 표현은 입력 칸에서처럼 알림이 "
        "됩니다\n"
        "  --list                 할 일을 한 줄에 하나씩 출력합니다: 상태, 알림, 내용 (탭으로 "
        "구분)\n"
        "\n"
        "동기화와 파일 (CalDAV 서버, iCalendar):\n"
        "  --sync-setup URL USER  서버에 연결합니다. 비밀번호는 표준 입력으로 한 줄 받아\n"
        "                         데스크톱의 비밀번호 보관함(Secret Service)에 둡니다.\n"
        "                         할 일 목록이 여러 개면 터미널에서 묻고, 아니면 종료 상태 4\n"
        "  --sync-list NAME       --sync-setup이 쓸 할 일 목록의 이름이나 주소\n"
        "                         (‘라몽’은 없으면 새로 만듭니다)\n"
        "  --sync-now             지금 한 번 동기화하고 결과를 한 줄 출력합니다 (실패하면 0이 "
        "아닌\n"
        "                         종료 상태, 연결된 계정이 없으면 3)\n"
        "  --export FILE.ics      할 일을 모두 iCalendar 파일로 씁니다\n"
        "  --import FILE.ics      iCalendar 파일의 할 일을 더합니다 (두 번 가져와도 늘지 "
        "않습니다)\n"
        "\n"
        "  --version        버전을 출력합니다\n"
        "  -h, --help       이 도움말을 출력합니다\n");
}
