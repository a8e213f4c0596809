// ramong-sync: the account, one sync of the to-do file with a CalDAV server, or an iCalendar
// export or import, in a process of its own so that the app loads nothing of sync while it is
// off. A password only ever comes on standard input.
#include "core/tools/TerminalText.h"
#include "platform/FileMover.h"
#include "sync/AccountCommands.h"
#include "sync/DavClient.h"
#include "sync/SyncRun.h"
#include "sync/Transfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

void printLines(const QStringList& lines)
{
    QTextStream out(stdout);
    for (const QString& line : lines)
        out << line << '\n';
}

// The terminal as it was before the password prompt: a Ctrl-C at the prompt ends the run,
// and the shell after it would otherwise show nothing typed.
termios beforePrompt{};
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restoreTerminalAndEnd(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &beforePrompt);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One line of standard input; at a terminal it is asked for and not shown.
QString readPassword()
{
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &beforePrompt) == 0;
    if (terminal) {
        for (const int signal : endingSignals)
            std::signal(signal, restoreTerminalAndEnd);
        termios quiet = beforePrompt;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Quiet before the prompt shows: turning echo off discards what was typed so far, so a
        // password typed or pasted the moment the prompt appears would be shown and then lost.
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs("비밀번호: ", stderr);
    }
    QTextStream in(stdin);
    QString line = in.readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &beforePrompt);
        for (const int signal : endingSignals)
            std::signal(signal, SIG_DFL);
        std::fputs("\n", stderr);
    }
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// A server's name for a list, as plain text on one line of a terminal.
QString shown(const QString& text)
{
    return TerminalText::strip(text).simplified();
}

// With several lists and none named: at a terminal, a numbered question (on the terminal the
// password came from); elsewhere nobody can answer, and the connect says how to name one.
std::optional<qsizetype> askForList(const QList<CalDav::TaskList>& lists, bool offerNew)
{
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    QTextStream err(stderr);
    err << "이 서버에 할 일 목록이 여러 개 있어요. 어느 목록과 동기화할까요?\n";
    const qsizetype choices = lists.size() + (offerNew ? 1 : 0);
    for (qsizetype i = 0; i < lists.size(); ++i)
        err << "  " << i + 1 << ". " << shown(lists.at(i).name) << "  ("
            << shown(lists.at(i).collection.path()) << ")\n";
    if (offerNew)
        err << "  " << choices << ". 새 ‘" << CalDav::ownListName() << "’ 목록 만들기\n";
    QTextStream in(stdin);
    for (int tries = 0; tries < 3; ++tries) {
        err << "번호 (1-" << choices << "): " << Qt::flush;
        const QString line = in.readLine();
        if (line.isNull())
            return std::nullopt;
        bool number = false;
        const int chosen = line.trimmed().toInt(&number);
        if (number && chosen >= 1 && chosen <= choices)
            return chosen - 1;
        err << "목록의 번호를 입력해 주세요\n";
    }
    return std::nullopt;
}

const char* const usage =
    "사용법: ramong-sync --data DIR (--connect URL USER [--list LIST] | --lists URL USER\n"
    "                                | --sync | --status | --disconnect\n"
    "                                | --export FILE | --import FILE)\n"
    "  --connect URL USER  서버에 로그인해 할 일 목록을 찾고(없으면 만들고) 연결합니다.\n"
    "                      비밀번호는 표준 입력으로 한 줄 받아 Secret Service에 보관합니다.\n"
    "                      목록이 여러 개면 터미널에서 묻고, 터미널이 아니면 종료 상태 4\n"
    "  --list LIST         --connect가 쓸 목록: 주소나 이름 (없는 ‘라몽’은 새로 만듭니다)\n"
    "  --lists URL USER    서버의 할 일 목록을 JSON 한 줄로 출력합니다 (저장하지 않습니다)\n"
    "  --sync              연결된 계정으로 한 번 동기화합니다 (계정이 없으면 종료 상태 3)\n"
    "  --status            연결과 마지막 동기화를 JSON 한 줄로 출력합니다\n"
    "  --disconnect        비밀번호, 계정, 동기화 상태를 지웁니다. 할 일은 그대로 둡니다\n"
    "  --export FILE       할 일을 모두 .ics 파일로 씁니다\n"
    "  --import FILE       .ics 파일의 할 일을 더합니다\n"
    "  --timeout SECONDS   요청 하나를 기다리는 시간 (기본 30초)\n";

} // namespace

int main(int argc, char** argv)
{
    // The password lies in this process's memory: no core file keeps it, and no other process
    // of the user's may read that memory, as the keyring's own agents do.
    ::prctl(PR_SET_DUMPABLE, 0);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("data folder"),
                                  QStringLiteral("DIR"));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("connect an account (URL USER)"),
                                     QStringLiteral("URL"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("the list to connect (address or name)"),
                                  QStringLiteral("LIST"));
    const QCommandLineOption lists(QStringLiteral("lists"),
                                   QStringLiteral("print the server's lists (URL USER)"),
                                   QStringLiteral("URL"));
    const QCommandLineOption sync(QStringLiteral("sync"), QStringLiteral("sync once"));
    const QCommandLineOption status(QStringLiteral("status"), QStringLiteral("print the state"));
    const QCommandLineOption disconnect(QStringLiteral("disconnect"),
                                        QStringLiteral("forget the account"));
    const QCommandLineOption url(QStringLiteral("url"), QStringLiteral("server"),
                                 QStringLiteral("URL"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("user"),
                                  QStringLiteral("USER"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("seconds one request may take"),
                                     QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption exportTo(QStringLiteral("export"),
                                      QStringLiteral("write every to-do into an .ics file"),
                                      QStringLiteral("FILE"));
    const QCommandLineOption importFrom(QStringLiteral("import"),
                                        QStringLiteral("add the to-dos of an .ics file"),
                                        QStringLiteral("FILE"));
    parser.addOptions({data, connect, list, lists, sync, status, disconnect, url, user, timeout,
                       exportTo, importFrom});
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "ramong-sync: %s\n%s", qPrintable(parser.errorText()), usage);
        return 2;
    }
    const bool takesUser = parser.isSet(connect) || parser.isSet(lists);
    const int commands = int(parser.isSet(connect)) + int(parser.isSet(lists)) +
                         int(parser.isSet(sync)) + int(parser.isSet(status)) +
                         int(parser.isSet(disconnect)) + int(parser.isSet(exportTo)) +
                         int(parser.isSet(importFrom)) + int(parser.isSet(url));
    if (!parser.isSet(data) || commands != 1 ||
        (takesUser && parser.positionalArguments().size() != 1) ||
        (!takesUser && !parser.positionalArguments().isEmpty()) ||
        (parser.isSet(list) && !parser.isSet(connect)) ||
        (parser.isSet(url) && !parser.isSet(user))) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString dataDir = parser.value(data);
    const int timeoutMs = qBound(1, parser.value(timeout).toInt(), 600) * 1000;
    const auto mover = FileMover::create();

    if (parser.isSet(exportTo) || parser.isSet(importFrom)) {
        const TransferOutcome done = parser.isSet(exportTo)
                                         ? exportTodos(dataDir, parser.value(exportTo), *mover)
                                         : importTodos(dataDir, parser.value(importFrom), *mover);
        printLines({done.message});
        return done.ok ? 0 : 1;
    }
    CommandResult result;
    if (parser.isSet(connect))
        result = AccountCommands::connect(dataDir, parser.value(connect),
                                          parser.positionalArguments().constFirst(), readPassword(),
                                          timeoutMs, *mover, {parser.value(list), askForList});
    else if (parser.isSet(lists))
        result =
            AccountCommands::lists(parser.value(lists), parser.positionalArguments().constFirst(),
                                   readPassword(), timeoutMs);
    else if (parser.isSet(sync))
        result = AccountCommands::sync(dataDir, timeoutMs, *mover);
    else if (parser.isSet(status))
        result = AccountCommands::status(dataDir);
    else if (parser.isSet(disconnect))
        result = AccountCommands::disconnect(dataDir);
    if (!parser.isSet(url)) {
        printLines(result.lines);
        return result.status;
    }

    // One sync with an address and a password given for this run only, nothing stored.
    const QString password = readPassword();
    DavClient client(parser.value(user), password, timeoutMs);
    const SyncOutcome outcome = syncOnce(dataDir, QUrl(parser.value(url)), client, *mover);
    QTextStream out(stdout);
    for (const QString& notice : outcome.notices)
        out << notice << '\n';
    out << outcome.message << " (" << outcome.uploaded << " up, " << outcome.removed << " removed, "
        << client.requestsMade() << " requests)\n";
    return outcome.ok ? 0 : 1;
}
