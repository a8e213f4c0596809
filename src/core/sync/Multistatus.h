#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A WebDAV 207 Multi-Status answer (RFC 4918) with the CalDAV and sync properties we ask for.
// A server is outside input: whatever it sends, the reader never fails in any other way than
// by giving nothing.
struct DavResponse {
    QString href; // as the server wrote it
    // The status of a response without properties (a member removed, RFC 6578), else 0.
    int status = 0;
    // Properties found (from a 2xx propstat only).
    QString etag;
    QByteArray calendarData;
    QString displayName;
    QString principal;    // current-user-principal
    QString calendarHome; // calendar-home-set
    bool collection = false;
    bool calendar = false;
    // supported-calendar-component-set; empty when the server did not say (then any).
    QStringList components;
    // supported-report-set (RFC 3253): the names of the reports offered, in the DAV: and
    // CalDAV namespaces (sync-collection, calendar-query, …).
    QStringList reports;
};

struct Multistatus {
    QList<DavResponse> responses;
    QString syncToken; // of a sync-collection REPORT
};

namespace DavXml {

std::optional<Multistatus> readMultistatus(const QByteArray& xml);

// The status code of an HTTP status line such as "HTTP/1.1 404 Not Found"; 0 when unreadable.
int statusCode(QStringView line);

} // namespace DavXml
