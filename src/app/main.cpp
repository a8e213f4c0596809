#include "app/AppDelegate.h"
#include "app/CaretRest.h"
#include "app/DataFolderAlert.h"
#include "app/GraphicalSession.h"
#include "app/RunningAlert.h"
#include "app/SyncHelper.h"
#include "app/TestHooks.h"
#include "app/TodoCommandLine.h"
#include "app/WindowIcons.h"
#include "core/AppInfo.h"
#include "core/CommandLine.h"
#include "core/tools/ConnectionReport.h"
#include "platform/FileMover.h"
#include "platform/ProcessLauncher.h"
#include "platform/linux/DescriptorLimit.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/Tray.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QThreadPool>
#include <QTranslator>

#include <cstdio>
#include <optional>

namespace {

void print(const QString& text, FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printError(const QString& line)
{
    print(line, stderr);
}

// A link or request the running copy could not be reached with is not lost without a word.
void printNotDelivered(const QStringList& arguments)
{
    printError(QStringLiteral("%1: 실행 중인 %1에 넘기지 못했어요: %2\n")
                   .arg(AppInfo::name(), arguments.join(u' ')));
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Headless: a core application at most, so it runs with no display and no session bus.
int runConnectionTest(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<ProcessLauncher> launcher = ProcessLauncher::create();
    ConnectionReport::run(*launcher, [](const QString& line) { print(line); });
    return 0;
}

// Popup placement, the key grab and the clipboard need X11, so a Wayland session runs us on
// XWayland, unless the user chose a platform or there is no XWayland to run on.
void preferXWayland()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char** argv)
{
    DescriptorLimit::raiseToHard();
    const QStringList arguments = argumentsOf(argc, argv);
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (commandLine.help) {
        print(CommandLine::usage());
        return 0;
    }
    if (commandLine.version) {
        print(QStringLiteral("ramong " RUK_VERSION "\n"));
        return 0;
    }
    // As command-line tools do: a mistyped option is said, not silently ignored.
    if (!commandLine.unknown.isEmpty()) {
        printError(commandLine.unknownMessage() + CommandLine::usage());
        return 2;
    }
    if (!commandLine.missingValue.isEmpty()) {
        printError(commandLine.missingValueMessage() + CommandLine::usage());
        return 2;
    }
    if (commandLine.commands.size() > 1) {
        printError(commandLine.twoCommandsMessage() + CommandLine::usage());
        return 2;
    }
    if (commandLine.testConnect)
        return runConnectionTest(argc, argv);
    // Sync and files: the helper in this process's place, so the app loads nothing of sync.
    if (const QStringList sync = commandLine.syncHelperArguments(); !sync.isEmpty())
        return SyncHelper::exec(sync);
    if (commandLine.addPhrase || commandLine.list)
        return TodoCommandLine::run(argc, argv, arguments);

    preferXWayland();
    QCoreApplication::setOrganizationName(QStringLiteral("Ruk"));
    QCoreApplication::setApplicationName(QStringLiteral("Ruk"));
    std::optional<GraphicalSession> session(std::in_place);
    QApplication app(argc, argv);
    session.reset();
    app.setQuitOnLastWindowClosed(false);
    // The title bars and the task switcher show the icon the menu entry has.
    const WindowIcons windowIcons;
    const CaretRest caretRest;
    // Qt's painter splits a large fill (a rounded field, a banner) over its shared thread pool,
    // whose threads end 30 s after their last task: a wake-up of an app at rest. Parked, they
    // sleep until the next such fill.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    // The interface is Korean whatever the system language, Qt's own buttons included.
    QTranslator qtTexts;
    const auto loadQtTexts = [&app, &qtTexts] {
        if (qtTexts.load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app.installTranslator(&qtTexts);
    };

    SingleInstance instance(AppInfo::dataDir());
    bool readOnly = false;
    switch (instance.claim()) {
    case SingleInstance::Role::primary:
        break;
    case SingleInstance::Role::secondary:
        // The running copy owns the to-dos; this start touches nothing and only passes on.
        if (commandLine.handsOff() && !SingleInstance::fits(arguments)) {
            printError(QStringLiteral("%1: 연결 링크가 너무 길어서 실행 중인 %1에 넘기지 "
                                      "못했어요.\n")
                           .arg(AppInfo::name()));
            return 1;
        }
        if (commandLine.handsOff() && instance.forward(arguments))
            return 0;
        if (commandLine.handsOff())
            printNotDelivered(arguments);
        loadQtTexts();
        if (RunningAlert::exec() && !instance.forward({QStringLiteral("--show-popover")}))
            printNotDelivered({QStringLiteral("--show-popover")});
        return 0;
    case SingleInstance::Role::lockFailed: {
        // Unguarded, a second copy could write the same to-do file: this one only reads it,
        // where there is one to read, and says why where a person started from the menu sees it.
        const QFileInfo file(AppInfo::dataDir() + QStringLiteral("/todos.json"));
        readOnly = file.isFile() && file.isReadable();
        printError(readOnly ? QStringLiteral("%1: %2 폴더에 잠금 파일을 만들 수 없어서 읽기 "
                                             "전용으로 시작해요.\n")
                                  .arg(AppInfo::name(), AppInfo::dataDir())
                            : QStringLiteral("%1: %2 폴더에 잠금 파일을 만들 수 없어서 시작하지 "
                                             "않았어요.\n")
                                  .arg(AppInfo::name(), AppInfo::dataDir()));
        loadQtTexts();
        DataFolderAlert::exec(AppInfo::dataDir(), readOnly);
        if (!readOnly)
            return 1;
        break;
    }
    }
    TestHooks::logHandOffs(instance);

    const std::unique_ptr<ProcessLauncher> launcher = ProcessLauncher::create();
    const std::unique_ptr<FileMover> mover = FileMover::create();
    // The icon is up before the list loads; at 100,000 to-dos the load takes longer than a
    // whole start of a bare tray app.
    AppDelegate delegate(*launcher, *mover, AppDelegate::showTray(), readOnly);
    instance.setAnswerer([&delegate](const QStringList& asked) { return delegate.answer(asked); });
    // Queued, so that the later start gets its receipt before any alert of ours holds the loop.
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate,
                     &AppDelegate::handOff, Qt::QueuedConnection);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &delegate, &AppDelegate::quitNow);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     &AppDelegate::commitData);
    // Nothing shows Qt's own texts before the loop runs; the delegate's own first round,
    // which may open onboarding or a connect link's question, comes after this.
    QMetaObject::invokeMethod(&app, loadQtTexts, Qt::QueuedConnection);
    delegate.start(arguments);
    app.exec();
    // A guide or a test still running would outlive the app with nobody to read its answer
    // or enforce its deadline; the guide stays pending and is asked again at the next start.
    launcher->endRunning();
    // A tool that timed out just before quitting still gets its SIGKILL.
    launcher->waitForAbandoned();
    return 0;
}
