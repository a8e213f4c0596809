#include "sync/CalDavChanges.h"

#include "core/sync/Multistatus.h"
#include "core/sync/VTodo.h"

#include <QHash>
#include <QSet>

namespace {

const DavClient::Headers xmlDepth0{{"Content-Type", "application/xml; charset=utf-8"},
                                   {"Depth", "0"}};
const DavClient::Headers xmlDepth1{{"Content-Type", "application/xml; charset=utf-8"},
                                   {"Depth", "1"}};
const DavClient::Headers xmlOnly{{"Content-Type", "application/xml; charset=utf-8"}};

// One multiget names this many members at most, so that a first sync of a large list is a few
// answers of bounded size, each well within a request's time.
constexpr qsizetype multigetBatch = 500;

// Addresses compared as paths: servers spell the same member with and without escapes.
QString pathKey(const QString& href)
{
    return QUrl::fromEncoded(href.toUtf8()).path(QUrl::FullyDecoded);
}

// No usable answer at all: the round ends here. Anything else the server says to a
// sync-collection (403, 409, 501, a 500 for a token it cannot read) means "list it whole".
bool unreachable(const DavReply& reply)
{
    return !reply.error.isEmpty() && (reply.status == 0 || reply.status == 401);
}

struct Changes {
    bool ok = false;
    bool missing = false;
    int status = 0; // of the answer, when it was no usable one
    QString error;  // no usable answer
    QString token;
    QMap<QString, QString> changed; // absolute href → ETag (may be empty)
    QStringList removed;            // absolute hrefs
};

// The members a REPORT's answer names, as changes: removed (404), or there with their ETag.
// A sync-collection answer without a new token cannot be built on.
Changes reported(DavClient& client, const QUrl& collection, const QByteArray& body,
                 const DavClient::Headers& headers, bool needsToken)
{
    Changes changes;
    const DavReply reply = client.send("REPORT", collection, body, headers);
    if (unreachable(reply)) {
        changes.error = reply.error;
        return changes;
    }
    changes.missing = reply.status == 404;
    changes.status = reply.status;
    const auto answer = reply.status == 207 ? DavXml::readMultistatus(reply.body) : std::nullopt;
    if (!answer || (needsToken && answer->syncToken.isEmpty()))
        return changes;
    const QString self = pathKey(collection.toString(QUrl::FullyEncoded));
    for (const DavResponse& r : answer->responses) {
        const QString href = CalDav::absoluteHref(collection, r.href);
        if (pathKey(href) == self)
            continue;
        if (r.status == 404)
            changes.removed.append(href);
        else
            changes.changed.insert(href, r.etag);
    }
    changes.token = answer->syncToken;
    changes.ok = true;
    return changes;
}

Changes changesSince(DavClient& client, const QUrl& collection, const QString& token)
{
    const QByteArray tokenElement =
        token.isEmpty() ? QByteArray("<d:sync-token/>")
                        : "<d:sync-token>" + token.toHtmlEscaped().toUtf8() + "</d:sync-token>";
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<d:sync-collection xmlns:d=\"DAV:\">" +
                            tokenElement +
                            "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                            "</d:sync-collection>";
    return reported(client, collection, body, xmlDepth0, true);
}

struct Fetched {
    QString error;
    bool refused = false; // the server took no multiget: list it whole instead
    QList<DavResponse> responses;
};

Fetched multiget(DavClient& client, const QUrl& collection, const QStringList& hrefs)
{
    Fetched fetched;
    for (qsizetype from = 0; from < hrefs.size(); from += multigetBatch) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<c:calendar-multiget xmlns:d=\"DAV:\" "
                          "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                          "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
        for (const QString& href : hrefs.mid(from, multigetBatch)) {
            const QString path = QUrl::fromEncoded(href.toUtf8()).path(QUrl::FullyEncoded);
            body += "<d:href>" + path.toHtmlEscaped().toUtf8() + "</d:href>";
        }
        body += "</c:calendar-multiget>";
        const DavReply reply = client.send("REPORT", collection, body, xmlOnly);
        if (unreachable(reply) || reply.status >= 500) {
            fetched.error = reply.error;
            return fetched;
        }
        const auto answer =
            reply.status == 207 ? DavXml::readMultistatus(reply.body) : std::nullopt;
        if (!answer) {
            fetched.refused = true;
            return fetched;
        }
        fetched.responses += answer->responses;
    }
    return fetched;
}

// A server that turned sync-collection down is not asked for it again for this long: its
// rounds go straight to the listing, and a server that gains the report is found within a day.
constexpr qint64 askAgainSeconds = 24 * 60 * 60;

// Whether a refused sync-collection means that the server has none, rather than a passing
// fault: it said so plainly (501, or a 4xx that waiting does not change), or the collection's
// supported-report-set (RFC 3253) does not name the report.
bool turnedDown(DavClient& client, const QUrl& collection, int status)
{
    if (status == 501 || (status >= 400 && status < 500 && status != 408 && status != 429))
        return true;
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:supported-report-set/>"
                            "</d:prop></d:propfind>";
    const DavReply reply = client.send("PROPFIND", collection, body, xmlDepth0);
    const auto answer = reply.status == 207 ? DavXml::readMultistatus(reply.body) : std::nullopt;
    if (!reply.error.isEmpty() || !answer || answer->responses.isEmpty())
        return false;
    for (const DavResponse& r : answer->responses) {
        if (r.reports.contains(u"sync-collection"))
            return false;
    }
    return true;
}

// The whole listing by calendar-query, every to-do with its data. It names only the members
// that hold a to-do, so what the state knew of the others stays as it was.
CalDav::Listing listWhole(DavClient& client, const QUrl& collection, const SyncState& state)
{
    CalDav::Listing listing = CalDav::list(client, collection);
    listing.others = state.others;
    return listing;
}

// Every member that holds a to-do with its ETag alone (calendar-query, RFC 4791), as the
// changes from scratch: for a server without sync-collection, which then hands out only the
// members that changed (calendar-multiget), not every to-do every round.
Changes etagsOfTodos(DavClient& client, const QUrl& collection)
{
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<c:calendar-query xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
        "<d:prop><d:getetag/></d:prop>"
        "<c:filter><c:comp-filter name=\"VCALENDAR\"><c:comp-filter name=\"VTODO\"/>"
        "</c:comp-filter></c:filter></c:calendar-query>";
    return reported(client, collection, body, xmlDepth1, false);
}

} // namespace

namespace CalDav {

Listing current(DavClient& client, const QUrl& collection, const SyncState& state,
                const QDateTime& now)
{
    const QMap<QString, SyncEntry>& known = state.entries;
    bool fromScratch = state.syncToken.isEmpty();
    const QDateTime since = state.withoutSyncCollectionSince;
    // The ETag path: every to-do's ETag by calendar-query, read as the changes from scratch.
    bool byEtag =
        fromScratch && since.isValid() && since <= now && since.secsTo(now) < askAgainSeconds;
    QDateTime without = byEtag ? since : QDateTime();
    Changes changes;
    if (!byEtag && !fromScratch) {
        changes = changesSince(client, collection, state.syncToken);
        // An expired or unknown token (RFC 6578 valid-sync-token, or a server's own error):
        // the changes are asked for from scratch, which lists every member.
        fromScratch = !changes.ok && changes.error.isEmpty() && !changes.missing;
    }
    if (!byEtag && fromScratch)
        changes = changesSince(client, collection, QString());
    // No sync-collection here. Whether the server has none at all is asked once the rest went
    // well, so that a failing round costs no request more.
    const bool refused = !byEtag && !changes.ok && changes.error.isEmpty() && !changes.missing;
    const int refusal = changes.status;
    auto decided = [&](Listing listing) {
        if (refused && listing.error.isEmpty())
            without = turnedDown(client, collection, refusal) ? now : QDateTime();
        listing.withoutSyncCollectionSince = without;
        return listing;
    };
    if (byEtag || refused) {
        byEtag = true;
        fromScratch = true;
        changes = etagsOfTodos(client, collection);
        // A server that takes no such query either: the listing with every to-do's data.
        if (!changes.ok && changes.error.isEmpty() && !changes.missing)
            return decided(listWhole(client, collection, state));
    }
    Listing listing;
    if (!changes.error.isEmpty()) {
        listing.error = changes.error;
        return listing;
    }
    if (changes.missing) {
        listing.missing = true;
        listing.error = QStringLiteral("서버의 답을 읽을 수 없어요 (HTTP 404)");
        return listing;
    }

    QHash<QString, QString> uidAt; // path → UID known there
    for (auto it = known.begin(); it != known.end(); ++it)
        uidAt.insert(pathKey(it->href), it.key());
    // From scratch, only what the answer names is on the server; a member whose ETag is
    // unchanged is taken from the state without fetching it again. The ETag path names no
    // member that holds no to-do, so what the state knew of those stays.
    if (!fromScratch)
        listing.byUid = known;
    if (!fromScratch || byEtag)
        listing.others = state.others;
    QStringList toFetch;
    for (auto it = changes.changed.begin(); it != changes.changed.end(); ++it) {
        const QString path = pathKey(it.key());
        const QString uid = uidAt.value(path);
        const auto entry = known.find(uid);
        if (!uid.isEmpty() && entry != known.end() && !it.value().isEmpty() &&
            entry->etag == it.value()) {
            listing.byUid.insert(uid, *entry);
            continue;
        }
        listing.others.remove(path);
        if (uid.isEmpty() && !it.value().isEmpty() && state.others.value(path) == it.value()) {
            listing.others.insert(path, it.value());
            continue;
        }
        toFetch.append(it.key());
    }
    auto forget = [&](const QString& href) {
        const QString uid = uidAt.value(pathKey(href));
        if (!uid.isEmpty() && listing.byUid.value(uid).href == known.value(uid).href)
            listing.byUid.remove(uid);
    };
    for (const QString& href : std::as_const(changes.removed)) {
        forget(href);
        listing.others.remove(pathKey(href));
    }

    const Fetched fetched = multiget(client, collection, toFetch);
    if (!fetched.error.isEmpty()) {
        listing.error = fetched.error;
        return listing;
    }
    if (fetched.refused)
        return decided(listWhole(client, collection, state));
    QSet<QString> answered;
    for (const DavResponse& r : fetched.responses) {
        const QString href = absoluteHref(collection, r.href);
        answered.insert(pathKey(href));
        if (r.status == 404) {
            forget(href);
            continue;
        }
        const auto read = r.calendarData.isEmpty() ? std::nullopt : VTodo::read(r.calendarData);
        if (!read) {
            // Not a to-do we can read (an event, a broken resource): what was known there is
            // kept by its address, as the whole listing does. A member that held none of ours
            // is remembered with its ETag, so that it is fetched again only once it changed.
            forget(href);
            listing.unreadable.insert(href, r.calendarData);
            if (!uidAt.contains(pathKey(href)) && !r.etag.isEmpty() && !r.calendarData.isEmpty())
                listing.others.insert(pathKey(href), r.etag);
            continue;
        }
        // The member now holds another UID than before: the old one is gone from there.
        if (const QString before = uidAt.value(pathKey(href));
            !before.isEmpty() && before != read->item.uid)
            forget(href);
        listing.byUid.insert(read->item.uid, {href, r.etag, r.calendarData});
    }
    // A member the server named as changed but did not hand out counts as unreadable for now.
    for (const QString& href : std::as_const(toFetch)) {
        if (!answered.contains(pathKey(href))) {
            forget(href);
            listing.unreadable.insert(href, QByteArray());
        }
    }
    listing.syncToken = changes.token;
    return decided(std::move(listing));
}

QString tokenAfterOwnWrites(DavClient& client, const QUrl& collection, const QString& token,
                            const QMap<QString, SyncEntry>& entries)
{
    if (token.isEmpty())
        return {};
    const Changes changes = changesSince(client, collection, token);
    if (!changes.ok)
        return {};
    QHash<QString, QString> etagAt;
    for (const SyncEntry& entry : entries)
        etagAt.insert(pathKey(entry.href), entry.etag);
    for (auto it = changes.changed.begin(); it != changes.changed.end(); ++it) {
        const auto ours = etagAt.find(pathKey(it.key()));
        if (ours == etagAt.end() || ours->isEmpty() || *ours != it.value())
            return {};
    }
    for (const QString& href : changes.removed) {
        if (etagAt.contains(pathKey(href)))
            return {};
    }
    return changes.token;
}

} // namespace CalDav
