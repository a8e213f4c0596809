#include "core/sync/Merge.h"

namespace {

// Where both changed the same property differently, the later change counts; a tie or an
// unknown time keeps what this computer shows.
bool remoteIsLater(const Merge::Side& local, const Merge::Side& remote)
{
    if (!remote.changedAt)
        return false;
    return !local.changedAt || *remote.changedAt > *local.changedAt;
}

template <typename Value>
Value pick(const Value* base, const Value& local, const Value& remote, bool remoteLater)
{
    if (local == remote)
        return local;
    if (base && local == *base)
        return remote;
    if (base && remote == *base)
        return local;
    return remoteLater ? remote : local;
}

struct Done {
    bool done;
    std::optional<QDateTime> doneAt;
    bool operator==(const Done&) const = default;
};

QString copyUid(const SyncItem& original, const QString& text)
{
    return SyncIds::uidForId(QUuid::createUuidV5(SyncIds::idForUid(original.uid), text));
}

} // namespace

namespace Merge {

Result merge(const std::optional<SyncItem>& base, const Side& local, const Side& remote)
{
    Result result;
    if (!local.item && !remote.item)
        return result;
    if (!local.item || !remote.item) {
        const SyncItem& present = local.item ? *local.item : *remote.item;
        // Gone on one side: a deletion, unless the other side changed it since.
        if (base && present == *base)
            return result;
        result.item = present;
        result.restored = base.has_value();
        return result;
    }

    const SyncItem& l = *local.item;
    const SyncItem& r = *remote.item;
    const SyncItem* b = base ? &*base : nullptr;
    const bool later = remoteIsLater(local, remote);
    SyncItem merged = l;
    merged.text = pick(b ? &b->text : nullptr, l.text, r.text, false);
    merged.createdAt = pick(b ? &b->createdAt : nullptr, l.createdAt, r.createdAt, false);
    const Done bd = b ? Done{b->done, b->doneAt} : Done{};
    const Done done =
        pick(b ? &bd : nullptr, Done{l.done, l.doneAt}, Done{r.done, r.doneAt}, later);
    merged.done = done.done;
    merged.doneAt = done.doneAt;
    merged.remindAt = pick(b ? &b->remindAt : nullptr, l.remindAt, r.remindAt, later);
    merged.repeat = pick(b ? &b->repeat : nullptr, l.repeat, r.repeat, later);
    merged.guide = pick(b ? &b->guide : nullptr, l.guide, r.guide, later);
    if (merged.done)
        merged.remindAt.reset();
    result.item = merged;
    // Two texts written on two devices are two thoughts: the other one is kept as a to-do.
    if (merged.text != r.text && (!b || r.text != b->text)) {
        SyncItem copy = merged;
        copy.text = r.text;
        copy.uid = copyUid(l, r.text);
        result.copy = copy;
    }
    return result;
}

} // namespace Merge
