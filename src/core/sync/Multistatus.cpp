/*
 * Reads a WebDAV multistatus body into plain structs in one forward pass over a QXmlStreamReader.
 * readMultistatus walks the top level and hands each response to readResponse, which uses
 * readPropStat and readProp for the property groups and folds the successful ones into a single
 * DavResponse. The helpers share the reader's position: each is entered on a start element and has
 * to leave the reader at that element's end, or the caller's loop loses its place. Broken XML
 * merely makes the loops run out; readMultistatus asks for the error once, at the end.
 */
#include "core/sync/Multistatus.h"

#include <QXmlStreamReader>

namespace {

constexpr QStringView dav = u"DAV:";
constexpr QStringView caldav = u"urn:ietf:params:xml:ns:caldav";

bool is(const QXmlStreamReader& xml, QStringView ns, QStringView name)
{
    // Compares the resolved namespace URI and the local name, so D:href and d:href both match as
    // long as their prefix is bound to DAV:.
    return xml.namespaceUri() == ns && xml.name() == name;
}

// The text of the first DAV:href inside the current element, which is then left.
QString innerHref(QXmlStreamReader& xml)
{
    QString href;
    while (xml.readNextStartElement()) {
        // Once a non-empty href is found the loop still runs on, skipping the rest, because the
        // reader has to reach the end of the enclosing element.
        if (href.isEmpty() && is(xml, dav, u"href"))
            href = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else
            xml.skipCurrentElement();
    }
    return href;
}

struct PropStat {
    DavResponse props;
    // Stays 0 when the status is absent or unreadable; that is outside 2xx, so readResponse then
    // drops the properties.
    int status = 0;
};

// Each DAV:supported-report names its report inside a DAV:report, or (as Xandikos writes it)
// right inside itself.
void readReports(QXmlStreamReader& xml, QStringList& into)
{
    // Must be called on a start element and consumes it. Names from other namespaces are left out
    // of the list, but their elements are skipped all the same.
    auto take = [&] {
        if (xml.namespaceUri() == dav || xml.namespaceUri() == caldav)
            into.append(xml.name().toString());
        xml.skipCurrentElement();
    };
    while (xml.readNextStartElement()) {
        if (!is(xml, dav, u"supported-report")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (!is(xml, dav, u"report")) {
                take();
                continue;
            }
            while (xml.readNextStartElement())
                take();
        }
    }
}

void readProp(QXmlStreamReader& xml, DavResponse& into)
{
    while (xml.readNextStartElement()) {
        if (is(xml, dav, u"getetag")) {
            // SkipChildElements matters throughout: by default an unexpected child element raises
            // a reader error, and that would discard the whole answer.
            into.etag = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (is(xml, caldav, u"calendar-data")) {
            into.calendarData = xml.readElementText(QXmlStreamReader::SkipChildElements).toUtf8();
        } else if (is(xml, dav, u"displayname")) {
            into.displayName = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (is(xml, dav, u"current-user-principal")) {
            into.principal = innerHref(xml);
        } else if (is(xml, caldav, u"calendar-home-set")) {
            into.calendarHome = innerHref(xml);
        } else if (is(xml, dav, u"resourcetype")) {
            while (xml.readNextStartElement()) {
                // A calendar usually lists both types side by side, so the flags are gathered over
                // all children instead of being set by the last one.
                into.collection |= is(xml, dav, u"collection");
                into.calendar |= is(xml, caldav, u"calendar");
                xml.skipCurrentElement();
            }
        } else if (is(xml, caldav, u"supported-calendar-component-set")) {
            while (xml.readNextStartElement()) {
                // The name is stored in upper case, so "vtodo" and "VTODO" end up the same.
                if (is(xml, caldav, u"comp"))
                    into.components.append(
                        xml.attributes().value(QStringLiteral("name")).toString().toUpper());
                xml.skipCurrentElement();
            }
        } else if (is(xml, dav, u"supported-report-set")) {
            readReports(xml, into.reports);
        } else {
            xml.skipCurrentElement();
        }
    }
}

PropStat readPropStat(QXmlStreamReader& xml)
{
    PropStat propStat;
    while (xml.readNextStartElement()) {
        if (is(xml, dav, u"prop"))
            readProp(xml, propStat.props);
        else if (is(xml, dav, u"status"))
            propStat.status = DavXml::statusCode(
                xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
        else
            xml.skipCurrentElement();
    }
    return propStat;
}

// Merges one propstat into the response. Empty values never overwrite: with the ETag in one 2xx
// propstat and the calendar data in another, both survive. Flags are or-ed and lists appended for
// the same reason.
void take(DavResponse& into, DavResponse&& from)
{
    if (!from.etag.isEmpty())
        into.etag = std::move(from.etag);
    if (!from.calendarData.isEmpty())
        into.calendarData = std::move(from.calendarData);
    if (!from.displayName.isEmpty())
        into.displayName = std::move(from.displayName);
    if (!from.principal.isEmpty())
        into.principal = std::move(from.principal);
    if (!from.calendarHome.isEmpty())
        into.calendarHome = std::move(from.calendarHome);
    into.collection |= from.collection;
    into.calendar |= from.calendar;
    into.components += from.components;
    into.reports += from.reports;
}

DavResponse readResponse(QXmlStreamReader& xml)
{
    DavResponse response;
    while (xml.readNextStartElement()) {
        if (is(xml, dav, u"href") && response.href.isEmpty()) {
            response.href = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (is(xml, dav, u"status")) {
            response.status = DavXml::statusCode(
                xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
        } else if (is(xml, dav, u"propstat")) {
            PropStat propStat = readPropStat(xml);
            // The status may follow the properties inside a propstat, so the choice is made only
            // after the whole group is read. A 404 group names properties the server does not
            // have, and its empty elements must not count as found.
            if (propStat.status >= 200 && propStat.status < 300)
                take(response, std::move(propStat.props));
        } else {
            xml.skipCurrentElement();
        }
    }
    return response;
}

} // namespace

namespace DavXml {

int statusCode(QStringView line)
{
    // "HTTP/1.1 404 Not Found": the second word, three digits.
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return 0;
    // For "HTTP/1.1 404 Not Found" this takes "404". A line ending in "20" gives two characters
    // and thus 0, as does a number outside 100 to 599.
    const QStringView code = line.mid(space + 1, 3);
    bool ok = false;
    const int value = code.toInt(&ok);
    return ok && code.size() == 3 && value >= 100 && value <= 599 ? value : 0;
}

std::optional<Multistatus> readMultistatus(const QByteArray& xmlText)
{
    QXmlStreamReader xml(xmlText);
    if (!xml.readNextStartElement() || !is(xml, dav, u"multistatus"))
        return std::nullopt;
    Multistatus result;
    while (xml.readNextStartElement()) {
        if (is(xml, dav, u"response")) {
            DavResponse response = readResponse(xml);
            // Without an href the response names no resource, so it is dropped while the others
            // are kept.
            if (!response.href.isEmpty())
                result.responses.append(std::move(response));
        } else if (is(xml, dav, u"sync-token")) {
            result.syncToken = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    // A cut-off answer is no answer: a partial listing would look like deletions.
    if (xml.hasError())
        return std::nullopt;
    return result;
}

} // namespace DavXml
