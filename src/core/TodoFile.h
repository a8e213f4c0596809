#pragma once

#include "Todo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The to-do file on disk: load once, save the whole list after every change,
// a daily backup, and salvage of a damaged file without ever overwriting it.
class TodoFile {
public:
    struct LoadResult {
        QList<Todo> todos;
        std::optional<QString> notice;
    };

    explicit TodoFile(const QString& dir);

    LoadResult load();
    bool save(const QList<Todo>& todos);

    QString url() const { return m_url; }
    QString backupUrl() const { return m_backupUrl; }
    bool blocked() const { return m_blocked; }
    bool writeFailed() const { return m_writeFailed; }

private:
    void backupIfNeeded();

    QString m_url;
    QString m_backupUrl;
    std::optional<QByteArray> m_lastGood;
    QByteArray m_spare; // the document before lastGood, whose memory the next save reuses
    bool m_blocked = false;
    bool m_writeFailed = false;
};
