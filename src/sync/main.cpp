// ramong-sync: one sync of the to-do file with a CalDAV server, or an iCalendar export or
// import, in a process of its own so that the app loads nothing of sync while it is off.
// The password comes on standard input.
#include "platform/FileMover.h"
#include "sync/DavClient.h"
#include "sync/SyncRun.h"
#include "sync/Transfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("data folder"),
                                  QStringLiteral("DIR"));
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
    parser.addOptions({data, url, user, timeout, exportTo, importFrom});
    parser.process(app);
    const auto mover = FileMover::create();
    if (parser.isSet(data) && (parser.isSet(exportTo) || parser.isSet(importFrom))) {
        const TransferOutcome done =
            parser.isSet(exportTo)
                ? exportTodos(parser.value(data), parser.value(exportTo), *mover)
                : importTodos(parser.value(data), parser.value(importFrom), *mover);
        QTextStream(stdout) << done.message << '\n';
        return done.ok ? 0 : 1;
    }
    if (!parser.isSet(data) || !parser.isSet(url) || !parser.isSet(user)) {
        std::fputs(
            "ramong-sync --data DIR (--url URL --user USER | --export FILE | --import FILE)\n"
            "  the password comes on standard input\n",
            stderr);
        return 2;
    }
    QTextStream in(stdin);
    const QString password = in.readLine();

    const int seconds = qBound(1, parser.value(timeout).toInt(), 600);
    DavClient client(parser.value(user), password, seconds * 1000);
    const SyncOutcome outcome =
        syncOnce(parser.value(data), QUrl(parser.value(url)), client, *mover);
    QTextStream out(stdout);
    for (const QString& notice : outcome.notices)
        out << notice << '\n';
    out << outcome.message << " (" << outcome.uploaded << " up, " << outcome.removed << " removed, "
        << client.requestsMade() << " requests)\n";
    return outcome.ok ? 0 : 1;
}
