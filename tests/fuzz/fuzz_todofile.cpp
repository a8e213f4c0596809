// Bad bytes as the to-do file: load() must not crash, must keep a damaged file's exact bytes
// in a todos.broken-* file, and what it returns must survive save() and a second load().
#include "FuzzCheck.h"
#include "core/todos/TodoFile.h"
#include "core/todos/TodoJson.h"
#include "platform/FileMover.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string_view>

namespace {

// Bytes after this marker become the backup file; input that starts with it has no to-do file.
constexpr std::string_view backupMarker{"\0BACKUP\0", 8};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// The file keeps whole seconds, cut toward the past.
QDateTime wholeSeconds(const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(ms - (ms % 1000 + 1000) % 1000, Qt::UTC);
}

QList<Todo> asWritten(QList<Todo> todos)
{
    for (Todo& t : todos) {
        t.createdAt = wholeSeconds(t.createdAt);
        if (t.doneAt)
            t.doneAt = wholeSeconds(*t.doneAt);
        if (t.remindAt)
            t.remindAt = wholeSeconds(*t.remindAt);
    }
    return todos;
}

// Qt's parser hands back a plain string through QString::fromUtf8, which drops one leading
// U+FEFF; the fast reader keeps it, as the user wrote it.
bool sameText(const QString& fast, const QString& qt)
{
    return fast == qt || (fast.startsWith(QChar(0xFEFF)) && QStringView(fast).mid(1) == qt);
}

bool sameGuide(const std::optional<QString>& fast, const std::optional<QString>& qt)
{
    return fast.has_value() == qt.has_value() && (!fast || sameText(*fast, *qt));
}

// Where both parsers accept the bytes they must read the same to-dos; ids and creation times
// drawn afresh for missing values naturally differ.
void compareReaders(const QByteArray& bytes, const QDateTime& before)
{
    const auto fast = TodoJson::readListFast(bytes);
    const auto qt = TodoJson::readListQt(bytes);
    if (!fast || !qt)
        return;
    check(fast->size() == qt->size());
    for (qsizetype i = 0; i < fast->size(); ++i) {
        const std::optional<Todo>& a = fast->at(i);
        const std::optional<Todo>& b = qt->at(i);
        check(a.has_value() == b.has_value());
        if (!a)
            continue;
        check(a->createdAt == b->createdAt || (a->createdAt >= before && b->createdAt >= before));
        check(sameText(a->text, b->text) && a->done == b->done && a->doneAt == b->doneAt &&
              a->remindAt == b->remindAt && sameGuide(a->guide, b->guide) &&
              a->guideState == b->guideState && a->unknown == b->unknown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t marker = input.find(backupMarker);
    const std::string_view fileBytes = input.substr(0, marker);
    const QByteArray content(fileBytes.data(), qsizetype(fileBytes.size()));

    static const std::unique_ptr<FileMover> mover = FileMover::create();
    QTemporaryDir dir;
    check(dir.isValid());
    TodoFile file(dir.path(), mover.get());
    const bool missing = marker == 0;
    if (!missing)
        write(file.path(), content);
    if (marker != std::string_view::npos) {
        const std::string_view backup = input.substr(marker + backupMarker.size());
        write(file.backupPath(), QByteArray(backup.data(), qsizetype(backup.size())));
    }

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    compareReaders(content, before);
    const TodoFile::LoadResult result = file.load();
    check(!file.blocked());

    const QStringList broken =
        QDir(dir.path()).entryList({QStringLiteral("todos.broken-*")}, QDir::Files);
    if (missing) {
        check(broken.isEmpty() && result.notice.has_value() == !result.todos.isEmpty());
        check(result.todos.isEmpty() ? !QFile::exists(file.path())
                                     : readAll(file.path()) == encodeTodoList(result.todos));
    } else if (broken.isEmpty()) {
        check(!result.notice && readAll(file.path()) == content);
    } else {
        check(broken.size() == 1 && result.notice);
        check(readAll(dir.filePath(broken.first())) == content);
        check(readAll(file.path()) == encodeTodoList(result.todos));
    }

    check(file.save(result.todos));
    TodoFile again(dir.path(), mover.get());
    const TodoFile::LoadResult reread = again.load();
    check(!reread.notice && reread.todos == asWritten(result.todos));
    return 0;
}
