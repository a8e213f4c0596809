#pragma once

#include <QString>

class FileMover;

// iCalendar files of all to-dos, for calendar and task apps: the same mapping as the sync.
struct TransferOutcome {
    bool ok = false;
    QString message; // one Korean line
};

// Every to-do of `dataDir` into `file`, one VTODO each; a to-do the sync knows keeps what
// other apps stored on it.
TransferOutcome exportTodos(const QString& dataDir, const QString& file, const FileMover& mover);

// Every VTODO of `file` that is not a to-do yet joins the list; one that is (the same UID,
// say from an earlier import) is left as it is here, so importing twice doubles nothing.
TransferOutcome importTodos(const QString& dataDir, const QString& file, const FileMover& mover);
