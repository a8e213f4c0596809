#pragma once

#include "core/time/Clock.h"
#include "core/todos/Todo.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class FileMover;

// The to-do file on disk: load once, save the whole list after every change,
// a daily backup, and salvage of a damaged file without ever overwriting it.
class TodoFile {
public:
    struct LoadResult {
        QList<Todo> todos;
        std::optional<QString> notice;
    };

    // A damaged file is moved aside by `mover`, kept, not owned; without one it stays in
    // place and saving stops, so it is never overwritten. The mover also writes the files,
    // flushed to the disk; without one Qt writes them. `clock` tells the day of the daily
    // backup and the time in a damaged file's new name; the system's when empty.
    explicit TodoFile(const QString& dir, const FileMover* mover = nullptr, Clock clock = {});

    // Before load(): the file is read but never written, moved or backed up; load() ends
    // blocked and says so.
    void openReadOnly() { m_readOnly = true; }
    LoadResult load();
    bool save(const QList<Todo>& todos);

private:
    // How the file looked when this app last read or wrote it.
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        quint64 hash = 0;
        bool sameFileAs(const Seen& other) const
        {
            return size == other.size && modified == other.modified && changed == other.changed;
        }
    };

public:
    // save() in three steps, so that the writing can leave the main thread: prepareSave and
    // finishSave on the thread that owns this object, write() on any thread, since it touches
    // nothing of it. Whoever writes holds todos.lock from prepareSave to the end of write().
    struct Write {
        QList<Todo> todos;
        QString path;
        QString backupPath;
        const FileMover* mover = nullptr;
        // The day's backup is due when the backup is not from `today` (the local day).
        bool backup = false;
        QDate today;
        // How the file looked when this object last read or wrote it.
        std::optional<Seen> seen;
    };
    struct Written {
        bool ok = false;
        bool encoded = false;
        std::optional<QString> problem;
        std::optional<Seen> seen;
    };
    // Nothing when saving is off (blocked, locked out): the save failed as save() tells.
    std::optional<Write> prepareSave(const QList<Todo>& todos);
    static Written write(const Write& job);
    // Whether the file is still as the job found it (or gone), so that nothing read since needs
    // merging first; any thread.
    static bool unchangedSince(const Write& job);
    // True when the file holds the job's list.
    bool finishSave(const Written& written);
    // Set while another writer holds todos.lock past the wait (see TodoFileLock): nothing is
    // written or moved aside, and a save fails with `problem`.
    void setLockedOut(std::optional<QString> problem) { m_lockedOut = std::move(problem); }

    // The file as something else left it, when it is no longer what this app last read or
    // wrote (told by its size and times, then by its content).
    struct OutsideChange {
        QList<Todo> todos;
        // False when some elements could not be read: the file was moved to `brokenName`.
        bool complete = true;
        QString brokenName;
    };
    // A damaged file is moved aside only when `moveDamagedAside` (before a save, which would
    // overwrite it); otherwise it is taken as a write still under way and nothing is returned.
    // A damaged file that cannot be moved blocks saving, with `notice` telling so.
    std::optional<OutsideChange> readIfChanged(bool moveDamagedAside);
    // The file is as this app last read or wrote it, by its size and times, or gone.
    bool asLastSeen() const;

    QString path() const { return m_path; }
    QString backupPath() const { return m_backupPath; }
    bool blocked() const { return m_blocked; }
    bool writeFailed() const { return m_writeFailed; }
    // Why the last save failed, where it can be told (a folder in the file's place, a
    // read-only file, a full disk); nothing after a good save.
    std::optional<QString> saveProblem() const { return m_saveProblem; }

    // A copy of `todos` in the first of `folders` that takes it, named todos.rescue-{seconds}
    // .json, for when the file itself cannot be written; its path, or nothing.
    std::optional<QString> writeRescue(const QList<Todo>& todos, const QStringList& folders) const;
    // Rescue copies in `folders`, oldest first.
    static QStringList rescueCopies(const QStringList& folders);
    // The to-dos a file holds that can be read; nothing when it is no to-do list at all.
    static std::optional<QList<Todo>> readTodos(const QString& path);

    // What blocked saving after load (none otherwise).
    std::optional<QString> blockedNotice() const { return m_blockedNotice; }

private:
    static std::optional<Seen> look(const QString& path, const QByteArray* content);

    static void backupIfNeeded(const Write& job);
    static std::optional<QString> diagnose(const QString& path, qsizetype bytes);
    LoadResult loadFile();
    static bool writeAtomically(const FileMover* mover, const QString& path,
                                const QByteArray& bytes);

    const FileMover* m_mover;
    Clock m_clock;
    QString m_path;
    QString m_backupPath;
    // The file on disk is one this app read intact or wrote itself: the backup copies it.
    bool m_fileIsGood = false;
    std::optional<Seen> m_seen;
    std::optional<QString> m_blockedNotice;
    std::optional<QString> m_saveProblem;
    std::optional<QString> m_lockedOut;
    bool m_blocked = false;
    bool m_readOnly = false;
    bool m_writeFailed = false;
};
