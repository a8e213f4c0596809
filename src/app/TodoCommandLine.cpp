#include "app/TodoCommandLine.h"

#include "core/AppInfo.h"
#include "core/todos/Store.h"
#include "core/todos/TodoCommands.h"
#include "core/tools/ToolSearch.h"
#include "platform/FileMover.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/TrustedPath.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace {

int print(const TodoCommands::Answer& answer)
{
    for (const QString& line : answer.lines) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()),
                    answer.status == 0 ? stdout : stderr);
    }
    std::fflush(stdout);
    return answer.status;
}

// The to-do file itself, as the app would: the same settings, the same store operation.
// `readOnly` where another copy may run unguarded: only a list is made then.
TodoCommands::Answer doHere(const QStringList& arguments, bool readOnly)
{
    const std::unique_ptr<FileMover> mover = FileMover::create();
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ruk"),
                       QStringLiteral("Ruk"));
    StoreParts parts;
    parts.mover = mover.get();
    parts.toolCheck = [](Provider provider, const QString& path) {
        return acceptsTrusted(provider, path, &TrustedPath::isTrustedFile);
    };
    parts.readOnly = readOnly;
    Store store(&settings, parts);
    if (const std::optional<QString> notice = store.fileNotice(); notice && !readOnly)
        std::fprintf(stderr, "ramong: %s\n", qPrintable(*notice));
    return TodoCommands::answer(store, arguments);
}

} // namespace

namespace TodoCommandLine {

int run(int argc, char** argv, const QStringList& arguments)
{
    QCoreApplication app(argc, argv);
    const bool adds = TodoCommands::phraseToAdd(arguments).has_value();
    SingleInstance instance(AppInfo::dataDir());
    switch (instance.claim(SingleInstance::Listen::no)) {
    case SingleInstance::Role::primary:
        // No copy runs, and none starts while this one holds the lock.
        return print(doHere(arguments, false));
    case SingleInstance::Role::secondary:
        if (const std::optional<QStringList> reply = instance.ask(arguments)) {
            if (const std::optional<TodoCommands::Answer> answer = TodoCommands::decode(*reply))
                return print(*answer);
        }
        // The running copy owns the file: nothing is written behind its back.
        if (adds) {
            std::fputs(SingleInstance::fits(arguments)
                           ? "ramong: 실행 중인 라몽에 넘기지 못해서 할 일을 추가하지 않았어요.\n"
                           : "ramong: 할 일이 너무 길어서 실행 중인 라몽에 넘기지 못했어요.\n",
                       stderr);
            return 1;
        }
        return print(doHere(arguments, true));
    case SingleInstance::Role::lockFailed:
        break;
    }
    if (adds) {
        std::fprintf(stderr, "ramong: %s 폴더에 잠금 파일을 만들 수 없어서 추가하지 않았어요.\n",
                     qPrintable(AppInfo::dataDir()));
        return 1;
    }
    return print(doHere(arguments, true));
}

} // namespace TodoCommandLine
