#pragma once

#include "core/time/Clock.h"
#include "core/todos/Todo.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

    LoadResult load();
    bool save(const QList<Todo>& todos);

    QString path() const { return m_path; }
    QString backupPath() const { return m_backupPath; }
    bool blocked() const { return m_blocked; }
    bool writeFailed() const { return m_writeFailed; }

private:
    void backupIfNeeded();
    bool writeAtomically(const QString& path, const QByteArray& bytes) const;

    const FileMover* m_mover;
    Clock m_clock;
    QString m_path;
    QString m_backupPath;
    // The file on disk is one this app read intact or wrote itself: the backup copies it.
    bool m_fileIsGood = false;
    bool m_blocked = false;
    bool m_writeFailed = false;
};
