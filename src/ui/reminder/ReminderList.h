#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>

// The to-dos the reminder window is about. The app owns it and is its only writer: it
// replaces the set when it opens the window and widens it while the window is shown. The set
// may name to-dos that are gone or no longer due; the window leaves those out.
class ReminderList : public QObject {
    Q_OBJECT
public:
    explicit ReminderList(QObject* parent = nullptr);

    const QSet<QUuid>& ids() const { return m_ids; }
    void setIds(const QSet<QUuid>& ids);

signals:
    void idsChanged();

private:
    QSet<QUuid> m_ids;
};
