#pragma once

#include <QString>

#include <memory>

// Moves a file to a new name only when nothing has that name yet, in one step. Qt's rename
// checks first and renames after, and falls back to copying.
class FileMover {
public:
    // The platform's implementation.
    static std::unique_ptr<FileMover> create();

    virtual ~FileMover() = default;
    // False when `to` exists, or the move failed; `from` is then untouched.
    virtual bool moveWithoutReplacing(const QString& from, const QString& to) const = 0;
};
