#pragma once

#include <QLockFile>
#include <QString>

// Every writer of the to-do file (the app, the sync helper, the command line) holds this lock
// from its last read of the file to its rename over it, so none of them replaces a file that
// another one wrote after that read. Held for a save only, never for a whole run.
class TodoFileLock {
public:
    // How long a writer waits for another one's save before it writes anyway: a save takes
    // milliseconds, and a lost save is worse than the old, unguarded write.
    static constexpr int waitMs = 3000;

    explicit TodoFileLock(const QString& dataDir);
    // False when another writer held it all the time, or the folder takes no lock file.
    bool lock(int timeoutMs = waitMs);

private:
    QLockFile m_lock;
};
