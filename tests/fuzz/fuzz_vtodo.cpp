// A server's bytes as a VTODO resource: reading must not crash, and whatever we change on a
// resource we could read must read back exactly as we wrote it.
#include "FuzzCheck.h"
#include "core/sync/VTodo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray resource(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto read = VTodo::read(resource);
    if (!read)
        return 0;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    check(VTodo::write(read->item, resource, now) == resource, QStringLiteral("unchanged"));

    // The last byte chooses which of our properties change.
    const unsigned choice = size ? data[size - 1] : 0;
    SyncItem item = read->item;
    if (choice & 1)
        item.text = QStringLiteral("바뀐 글, 쉼표; 그리고\n줄");
    if (choice & 2) {
        item.done = !item.done;
        item.doneAt = item.done ? std::optional<QDateTime>(now) : std::nullopt;
        item.remindAt.reset();
    }
    if ((choice & 4) && !item.done)
        item.remindAt = item.remindAt ? std::nullopt : std::optional<QDateTime>(now.addDays(1));
    if (choice & 8)
        item.repeat = item.repeat.isEmpty() ? QStringLiteral("FREQ=DAILY") : QString();
    if (choice & 16)
        item.guide = item.guide ? std::nullopt : std::optional<QString>(QStringLiteral("안내"));
    const QByteArray written = VTodo::write(item, resource, now);
    const auto again = VTodo::read(written);
    check(again.has_value(), QString::fromUtf8(written));
    check(again->item == item, QString::fromUtf8(written));
    return 0;
}
