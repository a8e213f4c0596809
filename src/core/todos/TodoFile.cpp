#include "core/todos/TodoFile.h"

#include "core/AppInfo.h"
#include "core/todos/TodoFileLock.h"
#include "core/todos/TodoJson.h"
#include "platform/FileMover.h"
#include "platform/PrivateFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>

#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// The whole file, with spare room after it so the parser can work in place.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    constexpr qsizetype padding = TodoJson::readPadding;
    // One byte more than the file's size, so that reaching its end needs no bigger buffer.
    QByteArray data(qMax<qint64>(file.size(), 0) + 1 + padding, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (data.size() - used <= padding)
            data.resize(data.size() * 2);
        const qint64 n = file.read(data.data() + used, data.size() - used - padding);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        used += qsizetype(n);
    }
    std::memset(data.data() + used, 0, std::size_t(padding));
    data.truncate(used);
    return data;
}

struct Salvaged {
    QList<Todo> todos;
    bool intact = false;
    bool isList = false; // a JSON array, whole or not
};

// Every readable to-do in file order; intact only for an array with no unreadable element.
Salvaged salvage(const std::optional<QByteArray>& data)
{
    if (!data)
        return {};
    std::optional<TodoJson::Elements> elements = TodoJson::readList(*data);
    if (!elements)
        return {};
    Salvaged result{{}, true, true};
    result.todos.reserve(elements->size());
    // Moved, not copied: the elements are dropped right after, and a copy of every record
    // shows in the load time of a long list.
    for (std::optional<Todo>& todo : *elements) {
        if (todo)
            result.todos.append(std::move(*todo));
        else
            result.intact = false;
    }
    return result;
}

// Only the user may read the to-dos, also where home folders can be entered.
constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Without the platform's writer (tests that give none): Qt's, unbuffered, so that a write the
// disk refused is seen before the rename instead of being reported as done.
bool writeWithQt(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !file.setPermissions(privateFile))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A damaged file that could not be set aside: nothing is written over it.
QString damagedNotice()
{
    return QStringLiteral("할 일 파일을 읽지 못해 원본 보호를 위해 저장을 중단했습니다. "
                          "%1을 다시 실행하십시오.")
        .arg(AppInfo::name());
}

// Hashed after every save and for every outside change: XXH3 runs at memory speed, where
// Qt's qHashBits (SipHash) took a quarter of a save.
quint64 contentHash(const QByteArray& bytes)
{
    return XXH3_64bits(bytes.constData(), std::size_t(bytes.size()));
}

QString brokenFileName(const QDateTime& now)
{
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper();
    return QStringLiteral("todos.broken-%1-%2.json")
        .arg(QString::number(now.toSecsSinceEpoch()), tag);
}

} // namespace

TodoFile::TodoFile(const QString& dir, const FileMover* mover, Clock clock)
    : m_mover(mover)
    , m_clock(clock ? std::move(clock) : systemClock())
    , m_path(dir + QStringLiteral("/todos.json"))
    , m_backupPath(dir + QStringLiteral("/todos.backup.json"))
{
}

TodoFile::LoadResult TodoFile::load()
{
    if (m_readOnly) {
        // Blocked first, so that nothing below writes; a notice of the load itself wins.
        m_blocked = true;
        LoadResult result = loadFile();
        if (!result.notice)
            result.notice =
                QStringLiteral("할 일 폴더에 쓸 수 없어서 읽기 전용으로 열었어요. 바꾼 내용은 "
                               "저장되지 않아요. 디스크 공간과 폴더 권한을 확인한 뒤 %1을 다시 "
                               "실행하십시오.")
                    .arg(AppInfo::name());
        return result;
    }
    // A salvage writes: from its read to its rename no other writer does.
    TodoFileLock lock(QFileInfo(m_path).absolutePath());
    if (!lock.lock())
        m_lockedOut = lock.heldMessage();
    LoadResult result = loadFile();
    m_lockedOut.reset();
    return result;
}

TodoFile::LoadResult TodoFile::loadFile()
{
    // A backup of an older version may be open to all until the next day's is written.
    if (!m_readOnly && QFileInfo::exists(m_backupPath))
        QFile::setPermissions(m_backupPath, privateFile);
    const QFileInfo info(m_path);
    if (!info.exists()) {
        const QList<Todo> restored = salvage(readFile(m_backupPath)).todos;
        if (restored.isEmpty())
            return {};
        save(restored);
        return {restored, QStringLiteral("할 일 파일이 없어져서 백업에서 %1개를 되살렸어요.")
                              .arg(restored.size())};
    }

    const std::optional<QByteArray> data = readFile(m_path);
    if (!data) {
        m_blocked = true;
        if (info.isDir())
            return {{},
                    QStringLiteral("할 일 파일 자리(%1)에 폴더가 있어서 저장을 중단했습니다. "
                                   "그 폴더를 옮긴 뒤 %2을 다시 실행하십시오.")
                        .arg(m_path, AppInfo::name())};
        return {{},
                QStringLiteral("할 일 파일을 열 수 없어 저장을 중단했습니다. 파일 접근 권한을 "
                               "확인한 뒤 %1을 다시 실행하십시오.")
                    .arg(AppInfo::name())};
    }

    Salvaged salvaged = salvage(data);
    if (salvaged.intact) {
        m_fileIsGood = true;
        m_seen = look(m_path, &*data);
        return {salvaged.todos, std::nullopt};
    }

    const QString brokenName = brokenFileName(m_clock());
    const QString brokenPath = info.absolutePath() + u'/' + brokenName;
    if (m_readOnly || m_lockedOut || !m_mover ||
        !m_mover->moveWithoutReplacing(m_path, brokenPath)) {
        m_blocked = true;
        return {salvaged.todos, damagedNotice()};
    }
    // The damaged file still holds the to-dos; a file of an older version may be open to all.
    QFile::setPermissions(brokenPath, privateFile);

    QList<Todo> todos = std::move(salvaged.todos);
    QSet<QUuid> ids;
    for (const Todo& todo : todos)
        ids.insert(todo.id);
    for (const Todo& todo : salvage(readFile(m_backupPath)).todos) {
        if (!ids.contains(todo.id))
            todos.append(todo);
    }
    save(todos);
    return {todos,
            QStringLiteral("할 일 파일이 깨져 있어서 %1개를 되살렸어요. 원본은 %2에 남겨 뒀어요.")
                .arg(QString::number(todos.size()), brokenName)};
}

bool TodoFile::save(const QList<Todo>& todos)
{
    const std::optional<Write> job = prepareSave(todos);
    return job && finishSave(write(*job));
}

std::optional<TodoFile::Write> TodoFile::prepareSave(const QList<Todo>& todos)
{
    if (m_blocked)
        return std::nullopt;
    if (m_lockedOut) {
        m_writeFailed = true;
        m_saveProblem = m_lockedOut;
        return std::nullopt;
    }
    return Write{todos, m_path, m_backupPath, m_mover, m_fileIsGood, m_clock().toLocalTime().date(),
                 m_seen};
}

bool TodoFile::unchangedSince(const Write& job)
{
    const std::optional<Seen> now = look(job.path, nullptr);
    return !now || (job.seen && job.seen->sameFileAs(*now));
}

bool TodoFile::asLastSeen() const
{
    const std::optional<Seen> now = look(m_path, nullptr);
    return !now || (m_seen && m_seen->sameFileAs(*now));
}

TodoFile::Written TodoFile::write(const Write& job)
{
    Written written;
    QByteArray document;
    if (!TodoJson::writeList(job.todos, document))
        return written;
    written.encoded = true;
    backupIfNeeded(job);
    // A file made read-only is not replaced behind its owner's back, as Qt's writer refused it.
    const QFileInfo target(job.path);
    if ((target.exists() && !target.isDir() && !target.isWritable()) ||
        !writeAtomically(job.mover, job.path, document)) {
        written.problem = diagnose(job.path, document.size());
        return written;
    }
    written.ok = true;
    written.seen = look(job.path, &document);
    return written;
}

bool TodoFile::finishSave(const Written& written)
{
    m_writeFailed = !written.ok;
    if (!written.encoded)
        return false;
    if (!written.ok) {
        m_saveProblem = written.problem;
        return false;
    }
    m_saveProblem.reset();
    m_seen = written.seen;
    m_fileIsGood = true;
    return true;
}

std::optional<QString> TodoFile::writeRescue(const QList<Todo>& todos,
                                             const QStringList& folders) const
{
    QByteArray document;
    if (!TodoJson::writeList(todos, document))
        return std::nullopt;
    const QString name =
        QStringLiteral("todos.rescue-%1.json").arg(QString::number(m_clock().toSecsSinceEpoch()));
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + name;
        if (!folder.isEmpty() && PrivateFolder::prepare(folder) &&
            writeAtomically(m_mover, path, document))
            return path;
    }
    return std::nullopt;
}

QStringList TodoFile::rescueCopies(const QStringList& folders)
{
    QStringList copies;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        for (const QString& name :
             dir.entryList({QStringLiteral("todos.rescue-*.json")}, QDir::Files, QDir::Name))
            copies.append(dir.filePath(name));
    }
    return copies;
}

std::optional<QList<Todo>> TodoFile::readTodos(const QString& path)
{
    Salvaged salvaged = salvage(readFile(path));
    if (!salvaged.isList)
        return std::nullopt;
    return std::move(salvaged.todos);
}

std::optional<QString> TodoFile::diagnose(const QString& path, qsizetype bytes)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (file.isDir())
        return QStringLiteral("할 일 파일 자리(%1)에 폴더가 있어요.").arg(path);
    if (!folder.isDir())
        return QStringLiteral("할 일 폴더(%1)가 없어요.").arg(folder.filePath());
    if (file.exists() && !file.isWritable())
        return QStringLiteral("할 일 파일(%1)이 읽기 전용이에요.").arg(path);
    const QStorageInfo disk(folder.filePath());
    if (disk.isValid() && disk.isReadOnly())
        return QStringLiteral("할 일 폴더가 있는 디스크가 읽기 전용이에요.");
    if (!folder.isWritable())
        return QStringLiteral("할 일 폴더(%1)에 쓸 권한이 없어요.").arg(folder.filePath());
    // The new file and the backup take room beside the old one.
    if (disk.isValid() && disk.bytesAvailable() < bytes + 65536)
        return QStringLiteral("디스크에 남은 공간이 없어요.");
    return std::nullopt;
}

std::optional<TodoFile::Seen> TodoFile::look(const QString& path, const QByteArray* content)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return Seen{info.size(), info.lastModified(), info.metadataChangeTime(),
                content ? contentHash(*content) : 0};
}

std::optional<TodoFile::OutsideChange> TodoFile::readIfChanged(bool moveDamagedAside)
{
    if (m_blocked)
        return std::nullopt;
    // A file that is gone is written again by the next save.
    std::optional<Seen> now = look(m_path, nullptr);
    if (!now || (m_seen && m_seen->sameFileAs(*now)))
        return std::nullopt;
    const std::optional<QByteArray> data = readFile(m_path);
    if (!data)
        return std::nullopt;
    now->hash = contentHash(*data);
    // Touched, or written again with the same bytes.
    if (m_seen && m_seen->hash == now->hash && m_seen->size == data->size()) {
        m_seen = now;
        return std::nullopt;
    }
    Salvaged salvaged = salvage(data);
    if (salvaged.intact) {
        m_seen = now;
        m_fileIsGood = true;
        return OutsideChange{std::move(salvaged.todos), true, {}};
    }
    if (!moveDamagedAside || m_lockedOut)
        return std::nullopt;
    const QString brokenName = brokenFileName(m_clock());
    const QString brokenPath = QFileInfo(m_path).absolutePath() + u'/' + brokenName;
    if (!m_mover || !m_mover->moveWithoutReplacing(m_path, brokenPath)) {
        m_blocked = true;
        m_blockedNotice = damagedNotice();
        return std::nullopt;
    }
    QFile::setPermissions(brokenPath, privateFile);
    m_seen.reset();
    m_fileIsGood = false;
    return OutsideChange{std::move(salvaged.todos), false, brokenName};
}

bool TodoFile::writeAtomically(const FileMover* mover, const QString& path, const QByteArray& bytes)
{
    // A temporary file, flushed to the disk, renamed over the target: a crash or a full disk
    // leaves the old content or the new, never a part.
    return mover ? mover->replace(path, bytes) : writeWithQt(path, bytes);
}

void TodoFile::backupIfNeeded(const Write& job)
{
    // The backup keeps the content as it stood before the first save of each calendar day. It
    // is read back from the disk once a day rather than kept in memory all day.
    if (!job.backup)
        return;
    const QDateTime modified = QFileInfo(job.backupPath).lastModified();
    if (modified.isValid() && modified.toLocalTime().date() == job.today)
        return;
    if (const std::optional<QByteArray> good = readFile(job.path))
        writeAtomically(job.mover, job.backupPath, *good);
}
