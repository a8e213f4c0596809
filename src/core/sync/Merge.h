#pragma once

#include "core/sync/SyncItem.h"

#include <QDateTime>

#include <optional>

// The three-way merge of one to-do against the copy both sides last agreed on, property by
// property, so that no change made on either side is lost.
namespace Merge {

struct Side {
    std::optional<SyncItem> item; // absent: deleted on that side, or never there
    // When that side last changed; unknown counts as earlier than any known time.
    std::optional<QDateTime> changedAt;
};

struct Result {
    // What both sides hold from now on; absent when the to-do is gone on both.
    std::optional<SyncItem> item;
    // The server's text, when both sides changed the text differently: a to-do of its own
    // beside the merged one. Its UID is derived from the original's and that text, so a
    // merge that runs again after a crash makes the same one, not a second.
    std::optional<SyncItem> copy;
    // A deletion on one side lost against an edit on the other.
    bool restored = false;
};

Result merge(const std::optional<SyncItem>& base, const Side& local, const Side& remote);

} // namespace Merge
