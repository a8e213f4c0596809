/*
 * Feeds WebDAV multistatus bodies, written out as a server would send them, to
 * DavXml::readMultistatus and compares the responses it returns. The cases cover a change listing,
 * the discovery of calendars and the reports a collection offers, then bodies that have to be
 * refused as a whole instead of giving a partial result. The last table checks DavXml::statusCode,
 * which takes the number out of an HTTP status line and gives 0 where there is no valid one.
 */
#include "core/sync/Multistatus.h"

#include <QTest>

class TestMultistatus : public QObject {
    Q_OBJECT

private slots:
    // A sync-collection answer: a changed member with its data, a removed one, a property the
    // server lacks (404 propstat, ignored) and the new token; prefixes of any name.
    void readsASyncCollectionAnswer()
    {
        // The carriage returns are written as &#13; because an XML parser turns a literal CR LF
        // into a bare LF. Each reference followed by the line's own newline gives the CR LF that
        // the calendar data has to end its lines with.
        const QByteArray xml = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
  <response>
    <href>/user/tasks/a%20b.ics</href>
    <propstat><prop><getetag>"e1"</getetag>
      <C:calendar-data>BEGIN:VCALENDAR&#13;
END:VCALENDAR&#13;
</C:calendar-data></prop><status>HTTP/1.1 200 OK</status></propstat>
    <propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat>
  </response>
  <response><href>/user/tasks/gone.ics</href><status>HTTP/1.1 404 Not Found</status></response>
  <sync-token>http://example.com/ns/sync/7</sync-token>
</multistatus>)";
        const auto answer = DavXml::readMultistatus(xml);
        QVERIFY(answer);
        QCOMPARE(answer->responses.size(), 2);
        // The href stays percent-encoded, %20 included, so it can be sent back or compared as the
        // server wrote it.
        QCOMPARE(answer->responses[0].href, QStringLiteral("/user/tasks/a%20b.ics"));
        // The quotes are part of an ETag and are kept.
        QCOMPARE(answer->responses[0].etag, QStringLiteral("\"e1\""));
        QCOMPARE(answer->responses[0].calendarData,
                 QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
        // Zero means the response has no status of its own: the 200 and 404 in its propstats are
        // not copied up. The second response has its 404 directly inside, which marks a removed
        // member.
        QCOMPARE(answer->responses[0].status, 0);
        QCOMPARE(answer->responses[1].status, 404);
        QCOMPARE(answer->syncToken, QStringLiteral("http://example.com/ns/sync/7"));
    }

    void readsDiscoveryProperties()
    {
        // The same namespaces under other prefixes, so elements have to be matched by namespace
        // and local name. The principal and the calendar home each hold an href of their own
        // inside the property.
        const QByteArray xml =
            R"(<d:multistatus xmlns:d="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav">
 <d:response><d:href>/</d:href><d:propstat><d:prop>
   <d:current-user-principal><d:href>/user/</d:href></d:current-user-principal>
   <cal:calendar-home-set><d:href>/user/</d:href></cal:calendar-home-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/user/tasks/</d:href><d:propstat><d:prop>
   <d:resourcetype><d:collection/><cal:calendar/></d:resourcetype>
   <d:displayname>할 일</d:displayname>
   <cal:supported-calendar-component-set><cal:comp name="VTODO"/><cal:comp name="vevent"/></cal:supported-calendar-component-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
</d:multistatus>)";
        const auto answer = DavXml::readMultistatus(xml);
        QVERIFY(answer);
        QCOMPARE(answer->responses[0].principal, QStringLiteral("/user/"));
        QCOMPARE(answer->responses[0].calendarHome, QStringLiteral("/user/"));
        const DavResponse& tasks = answer->responses[1];
        QVERIFY(tasks.collection && tasks.calendar);
        QCOMPARE(tasks.displayName, QStringLiteral("할 일"));
        // The server wrote "vevent" in lower case; component names come out in upper case, in
        // document order.
        QCOMPARE(tasks.components,
                 (QStringList{QStringLiteral("VTODO"), QStringLiteral("VEVENT")}));
    }

    // The reports a collection offers, each inside DAV:report as RFC 3253 writes it, or right
    // inside DAV:supported-report as Xandikos does; a 404 propstat offers nothing.
    void readsReportSets()
    {
        const QByteArray xml = R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <response><href>/a/</href><propstat><prop><supported-report-set>
   <supported-report><report><sync-collection/></report></supported-report>
   <supported-report><report><C:calendar-query/></report></supported-report>
   <supported-report><report><x:own xmlns:x="urn:example"/></report></supported-report>
 </supported-report-set></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/b/</href><propstat><prop><supported-report-set>
   <supported-report><C:calendar-multiget/></supported-report>
   <supported-report><sync-collection/></supported-report>
 </supported-report-set></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/c/</href><propstat><prop><supported-report-set>
   <supported-report><report><sync-collection/></report></supported-report>
 </supported-report-set></prop><status>HTTP/1.1 404 Not Found</status></propstat></response>
</multistatus>)";
        const auto answer = DavXml::readMultistatus(xml);
        QVERIFY(answer);
        QCOMPARE(answer->responses.size(), 3);
        // The report from a foreign namespace is left out, and the known ones keep the order of
        // the document.
        QCOMPARE(answer->responses[0].reports, (QStringList{QStringLiteral("sync-collection"),
                                                            QStringLiteral("calendar-query")}));
        QCOMPARE(answer->responses[1].reports, (QStringList{QStringLiteral("calendar-multiget"),
                                                            QStringLiteral("sync-collection")}));
        // The same report as in the first response, but under a 404 propstat. The response itself
        // is still listed, only without reports.
        QVERIFY(answer->responses[2].reports.isEmpty());
    }

    // A listing cut off by a dropped connection must not read as a shorter listing: missing
    // members would count as deleted on the server.
    void refusesWhatIsNoWholeAnswer_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        // This is well-formed XML, so the root element has to be checked and not just the parser's
        // error state.
        QTest::newRow("html error page") << QByteArray("<html><body>502</body></html>");
        // By the cut the reader has already met a response and its href, and still it has to
        // return nothing.
        QTest::newRow("cut off") << QByteArray(
            R"(<multistatus xmlns="DAV:"><response><href>/a.ics</href><propstat><prop><getetag>"1")");
        QTest::newRow("not XML") << QByteArray("BEGIN:VCALENDAR");
        // The right element name in the wrong namespace: a match by local name alone would let it
        // through.
        QTest::newRow("other namespace") << QByteArray(R"(<multistatus xmlns="x:"/>)");
    }
    void refusesWhatIsNoWholeAnswer()
    {
        QFETCH(QByteArray, xml);
        QVERIFY(!DavXml::readMultistatus(xml));
    }

    void statusCodes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("code");
        QTest::newRow("ok") << QStringLiteral("HTTP/1.1 200 OK") << 200;
        // The reason phrase is optional, so the code may end the line.
        QTest::newRow("no reason") << QStringLiteral("HTTP/1.1 404") << 404;
        QTest::newRow("garbage") << QStringLiteral("HTTP/1.1 abc") << 0;
        // A number outside the range of status codes is treated like no number: 999 gives 0.
        QTest::newRow("out of range") << QStringLiteral("HTTP/1.1 999 x") << 0;
        // The code is what follows the first space. A bare "200" has no protocol part before it
        // and gives 0.
        QTest::newRow("no space") << QStringLiteral("200") << 0;
    }
    void statusCodes()
    {
        QFETCH(QString, line);
        QFETCH(int, code);
        QCOMPARE(DavXml::statusCode(line), code);
    }
};

QTEST_GUILESS_MAIN(TestMultistatus)
#include "tst_Multistatus.moc"
