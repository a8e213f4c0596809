/*
 * Finds, makes and reads task lists on a CalDAV server through DavClient. findHome goes from the
 * given address to the principal, from there to the calendar home and then to its collections,
 * resolving each address against the one that answered before. The Home it returns holds the lists
 * to choose from and the addresses in use, which makeOwnList needs to find a free one. Failures
 * travel as text in the result's error field, so callers look at that before the other fields.
 */
#include "sync/CalDav.h"

#include "core/sync/Multistatus.h"
#include "core/sync/SyncItem.h"
#include "core/sync/VTodo.h"

namespace {

const DavClient::Headers xmlDepth0{{"Content-Type", "application/xml; charset=utf-8"},
                                   {"Depth", "0"}};
const DavClient::Headers xmlDepth1{{"Content-Type", "application/xml; charset=utf-8"},
                                   {"Depth", "1"}};

QUrl resolve(const QUrl& base, const QString& href)
{
    return base.resolved(QUrl::fromEncoded(href.toUtf8()));
}

// Resolving replaces whatever follows the last slash: "x.ics" against /cal/tasks gives /cal/x.ics,
// but against /cal/tasks/ it gives /cal/tasks/x.ics.
QUrl asFolder(QUrl url)
{
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    return url;
}

// Nothing returned has two meanings. With error set, the request failed or the answer was
// unreadable; with error untouched, the status wasn't 207 and the caller may try elsewhere. props
// goes into the body as it is, so it must be well-formed XML using the prefixes d and c.
std::optional<Multistatus> propfind(DavClient& client, const QUrl& url, const QByteArray& props,
                                    const DavClient::Headers& headers, QString& error)
{
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<d:propfind xmlns:d=\"DAV:\" "
                            "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>" +
                            props + "</d:prop></d:propfind>";
    const DavReply reply = client.send("PROPFIND", url, body, headers);
    if (!reply.error.isEmpty()) {
        error = reply.error;
        return std::nullopt;
    }
    if (reply.status != 207)
        return std::nullopt;
    auto answer = DavXml::readMultistatus(reply.body);
    if (!answer)
        error = QStringLiteral("서버의 답을 읽을 수 없어요");
    return answer;
}

// The member pointer lets one loop serve both principal and calendarHome. Responses with an empty
// field are passed over, and an empty result means none had it.
QString firstOf(const Multistatus& answer, QString DavResponse::*field)
{
    for (const DavResponse& r : answer.responses) {
        if (!(r.*field).isEmpty())
            return r.*field;
    }
    return {};
}

} // namespace

namespace CalDav {

Home findHome(DavClient& client, const QUrl& server)
{
    Home found;
    if (const auto refused = DavClient::refuse(server)) {
        found.error = *refused;
        return found;
    }
    const QString nothingHere = QStringLiteral("이 주소에서 할 일 목록을 찾을 수 없어요");
    // The principal: asked of the address itself, then of the well-known one.
    QString principal;
    QUrl principalBase = server;
    for (const QUrl& url : {server, server.resolved(QUrl(QStringLiteral("/.well-known/caldav")))}) {
        const auto answer =
            propfind(client, url, "<d:current-user-principal/>", xmlDepth0, found.error);
        // Only a real failure ends the search. A plain 404 from the first address leaves error
        // empty, and the well-known address is tried next.
        if (!found.error.isEmpty())
            return found;
        if (answer)
            principal = firstOf(*answer, &DavResponse::principal);
        if (!principal.isEmpty()) {
            // The principal may be a relative href, so the address that returned it has to be
            // remembered as its base.
            principalBase = url;
            break;
        }
    }
    if (principal.isEmpty()) {
        found.error = nothingHere;
        return found;
    }
    const QUrl principalUrl = resolve(principalBase, principal);
    const auto homeAnswer =
        propfind(client, principalUrl, "<c:calendar-home-set/>", xmlDepth0, found.error);
    const QString homeHref =
        homeAnswer ? firstOf(*homeAnswer, &DavResponse::calendarHome) : QString();
    if (homeHref.isEmpty()) {
        // propfind leaves error empty for a status other than 207, and a Home without an error
        // would pass for success.
        if (found.error.isEmpty())
            found.error = nothingHere;
        return found;
    }
    found.url = asFolder(resolve(principalUrl, homeHref));
    const auto collections = propfind(
        client, found.url, "<d:resourcetype/><d:displayname/><c:supported-calendar-component-set/>",
        xmlDepth1, found.error);
    if (!collections) {
        if (found.error.isEmpty())
            found.error = nothingHere;
        return found;
    }
    for (const DavResponse& r : collections->responses) {
        const QUrl at = resolve(found.url, r.href);
        // Recorded before the filter below: a collection that isn't a task list still occupies its
        // address, which makeOwnList must not reuse.
        found.members.append(at.toString(QUrl::FullyEncoded));
        // A calendar that names no component types is kept, since nothing rules out to-dos. One
        // that names only VEVENT is skipped.
        if (!r.calendar || !(r.components.isEmpty() || r.components.contains(u"VTODO")))
            continue;
        TaskList list{asFolder(at), r.displayName.trimmed()};
        if (list.name.isEmpty()) {
            // An unnamed list is called after the last part of its path: /cal/work/ becomes
            // "work".
            const QStringList parts = list.collection.path().split(u'/', Qt::SkipEmptyParts);
            list.name = parts.isEmpty() ? list.collection.path() : parts.last();
        }
        found.lists.append(list);
    }
    return found;
}

QString ownListName()
{
    return QStringLiteral("라몽");
}

Found makeList(DavClient& client, const QUrl& collection, const QString& name)
{
    Found found;
    // The name is escaped because it becomes XML text: "A & B" is sent as "A &amp; B".
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop>"
        "<d:displayname>" +
        name.toHtmlEscaped().toUtf8() +
        "</d:displayname>"
        "<c:supported-calendar-component-set><c:comp name=\"VTODO\"/>"
        "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
    const DavReply made = client.send("MKCALENDAR", collection, body,
                                      {{"Content-Type", "application/xml; charset=utf-8"}});
    if (!made.ok()) {
        // A refusal by the server carries no error text of its own, so its HTTP status is reported
        // instead.
        found.error = made.error.isEmpty()
                          ? QStringLiteral("할 일 목록을 만들 수 없어요 (HTTP %1)").arg(made.status)
                          : made.error;
        return found;
    }
    found.collection = asFolder(collection);
    found.name = name;
    found.created = true;
    return found;
}

Found makeOwnList(DavClient& client, const Home& home)
{
    // "ramong/", else "ramong-2/" and on: a list of that address made by hand, or by another
    // program, is never taken over.
    QUrl at;
    for (int n = 1;; ++n) {
        at = home.url.resolved(
            QUrl(n == 1 ? QStringLiteral("ramong/") : QStringLiteral("ramong-%1/").arg(n)));
        const QString href = at.toString(QUrl::FullyEncoded);
        // Servers may list a collection with or without its final slash, so both forms are
        // checked. If /cal/ramong is a member, "ramong/" counts as taken and n = 2 tries
        // "ramong-2/".
        QString bare = href;
        bare.chop(1);
        if (!home.members.contains(href) && !home.members.contains(bare))
            break;
    }
    return makeList(client, at, ownListName());
}

Found discover(DavClient& client, const QUrl& server)
{
    const Home home = findHome(client, server);
    if (!home.error.isEmpty())
        return {{}, {}, false, home.error};
    // Takes the first list without asking, however many there are.
    if (!home.lists.isEmpty())
        return {home.lists.first().collection, home.lists.first().name, false, {}};
    return makeOwnList(client, home);
}

Listing list(DavClient& client, const QUrl& collection)
{
    Listing listing;
    // Asks for the etag and the data together, so one request reads the whole list. The filter
    // keeps only calendar objects that hold a VTODO.
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<c:calendar-query xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
        "<d:prop><d:getetag/><c:calendar-data/></d:prop>"
        "<c:filter><c:comp-filter name=\"VCALENDAR\"><c:comp-filter name=\"VTODO\"/>"
        "</c:comp-filter></c:filter></c:calendar-query>";
    const DavReply reply = client.send("REPORT", collection, body, xmlDepth1);
    if (!reply.error.isEmpty()) {
        listing.error = reply.error;
        return listing;
    }
    const auto answer = reply.status == 207 ? DavXml::readMultistatus(reply.body) : std::nullopt;
    if (!answer) {
        // A 404 is flagged separately so that the caller can tell a list that is gone from an
        // answer it can't read; error is set in both cases.
        listing.missing = reply.status == 404;
        listing.error = QStringLiteral("서버의 답을 읽을 수 없어요 (HTTP %1)").arg(reply.status);
        return listing;
    }
    for (const DavResponse& r : answer->responses) {
        if (r.calendarData.isEmpty())
            continue;
        const QString href = absoluteHref(collection, r.href);
        const auto read = VTodo::read(r.calendarData);
        // An object that can't be parsed has no uid to file it under, so it is kept by its address
        // instead of being dropped.
        if (read)
            listing.byUid.insert(read->item.uid, {href, r.etag, r.calendarData});
        else
            listing.unreadable.insert(href, r.calendarData);
    }
    return listing;
}

// Gives relative and absolute hrefs one fully encoded form, so that they can be compared as
// strings.
QString absoluteHref(const QUrl& collection, const QString& href)
{
    return resolve(collection, href).toString(QUrl::FullyEncoded);
}

QUrl newResource(const QUrl& collection, const QString& uid)
{
    // The file name comes from an id, not from the uid itself, which may hold characters such as a
    // slash that would change the path.
    const QString name =
        SyncIds::idForUid(uid).toString(QUuid::WithoutBraces) + QStringLiteral(".ics");
    return asFolder(collection).resolved(QUrl(name));
}

} // namespace CalDav
