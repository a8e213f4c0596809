#include "core/sync/SyncItem.h"

#include "core/sync/VTodo.h"

#include <QRegularExpression>

namespace {

// A time of 12:00:00.900 becomes 12:00:00; otherwise the lost fraction would look like a change
// after every round trip.
QDateTime wholeSeconds(const QDateTime& date)
{
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

std::optional<QDateTime> wholeSeconds(const std::optional<QDateTime>& date)
{
    if (!date)
        return std::nullopt;
    return wholeSeconds(*date);
}

// Derived ids live in a namespace of their own so they never meet a random one by chance.
const QUuid uidNamespace{"4e0c3c52-6a0d-4d7e-9b8e-52a1f0b6c0de"};

} // namespace

namespace SyncIds {

QUuid idForUid(const QString& uid)
{
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                       "[0-9A-Fa-f]{12}$"));
    if (canonical.match(uid).hasMatch())
        return QUuid::fromString(uid);
    // A version 5 UUID is a hash of namespace and name, so changing the namespace would give every
    // foreign to-do a new id.
    return QUuid::createUuidV5(uidNamespace, uid);
}

QString uidForId(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace SyncIds

SyncItem syncItemFromTodo(const Todo& todo, const QString& uid)
{
    SyncItem item;
    item.uid = uid;
    item.text = todo.text;
    item.createdAt = wholeSeconds(todo.createdAt);
    item.done = todo.done;
    // A done item carries no reminder and an open one no completion time, just as VTodo::read
    // fills them.
    item.doneAt = todo.done ? wholeSeconds(todo.doneAt) : std::nullopt;
    item.remindAt = todo.done ? std::nullopt : wholeSeconds(todo.remindAt);
    item.repeat = VTodo::normalRule(todo.repeat.value_or(QString()));
    item.text = VTodo::normalText(todo.text);
    if (todo.guideState == GuideState::ready && todo.guide)
        item.guide = VTodo::normalText(*todo.guide);
    return item;
}

Todo applySyncItem(Todo todo, const SyncItem& before, const SyncItem& after)
{
    if (after.text != before.text)
        todo.text = after.text;
    if (after.createdAt != before.createdAt)
        todo.createdAt = after.createdAt;
    if (after.done != before.done || after.doneAt != before.doneAt) {
        todo.done = after.done;
        todo.doneAt = after.done ? after.doneAt : std::nullopt;
    }
    if (after.remindAt != before.remindAt)
        todo.remindAt = after.remindAt;
    if (after.repeat != before.repeat)
        todo.repeat = after.repeat.isEmpty() ? std::nullopt : std::optional<QString>(after.repeat);
    // Comes after both the done and the reminder step, so a finished to-do ends up without a
    // reminder whichever of them changed.
    if (todo.done)
        todo.remindAt.reset();
    if (after.guide != before.guide) {
        todo.guide = after.guide;
        todo.guideState = after.guide ? GuideState::ready : GuideState::none;
    }
    return todo;
}

Todo todoFromSyncItem(const SyncItem& item)
{
    Todo todo;
    todo.id = SyncIds::idForUid(item.uid);
    return applySyncItem(todo, SyncItem{}, item);
}
