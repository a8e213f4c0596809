#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

// Puts files in place in one step: moves a file to a new name only when nothing has that name
// yet (Qt's rename checks first and renames after, and falls back to copying), and replaces a
// file so that it holds the old or the whole new content even across a crash or a full disk
// (QSaveFile reports a write it only buffered as done, and renames after a failed flush).
class FileMover {
public:
    // The platform's implementation.
    static std::unique_ptr<FileMover> create();

    virtual ~FileMover() = default;
    // False when `to` exists, or the move failed; `from` is then untouched.
    virtual bool moveWithoutReplacing(const QString& from, const QString& to) const = 0;
    // Writes `bytes` into a new file of mode 0600 beside `path`, flushes it to the disk,
    // renames it over `path` and flushes the folder. True only when every step worked;
    // otherwise `path` is as it was and the new file is gone.
    virtual bool replace(const QString& path, QByteArrayView bytes) const = 0;
};
