/*
 * Holds the id set and signals only when its content really changes.
 */
#include "ui/reminder/ReminderList.h"

ReminderList::ReminderList(QObject* parent)
    : QObject(parent)
{
}

void ReminderList::setIds(const QSet<QUuid>& ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    emit idsChanged();
}
