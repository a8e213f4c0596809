#pragma once

#include <QLockFile>
#include <QString>

// Every writer of the to-do file (the app, the sync helper, the command line) holds this lock
// from its last read of the file to its rename over it, so none of them replaces a file that
// another one wrote after that read. Held for a save only, never for a whole run.
class TodoFileLock {
public:
    // How long a writer waits for another one's save: a save takes milliseconds. A writer that
    // still finds it held writes nothing (its rename could undo the holder's coming one) and
    // tries again later.
    static constexpr int waitMs = 3000;
    // How old a lock file that names no holder must be before it counts as left by a dead one.
    static constexpr int namelessStaleMs = 2000;

    explicit TodoFileLock(const QString& dataDir);
    // False only when another writer held it all the time. A folder that takes no lock file
    // gives true: no other writer can hold one there either, and the save says what is wrong.
    bool lock(int timeoutMs = waitMs);
    // Why nothing was written, for a person: the lock's own path, in case its holder hangs.
    QString heldMessage() const;

private:
    QLockFile m_lock;
};
