/*
 * Checks the path between SyncItem and iCalendar text: VTodo::read takes a task apart, and
 * VTodo::write puts an item into a new resource or into one another app has stored. Most tests go
 * round in a circle, writing an item and reading it back, or reading a foreign task, changing it,
 * writing it over the original and comparing both the item and the bytes. A realistic phone task
 * and a minimal template supply the input. The time zone is fixed before the first test, because
 * times without a zone are read in the local one.
 */
#include "core/sync/ContentLines.h"
#include "core/sync/VTodo.h"

#include "TestZone.h"

#include <QTest>

namespace {

// Takes ISO 8601 text. The values here end in Z; without it the text would be read as local time
// and shifted by toUTC().
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate).toUTC();
}

const QDateTime now = utc("2026-01-02T03:04:05Z");

// iCalendar lines end with CR LF, while the literals here hold bare LF. Text that already has CR
// LF must not be passed in, as it would get a second CR.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// A task as a phone or desktop calendar leaves it: properties, parameters, a time zone and an
// alarm that libical's own writer would reorder, split or drop.
const QByteArray phoneTask = crlf(R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Phone//Tasks 1.0//EN
BEGIN:VTIMEZONE
TZID:Europe/Berlin
BEGIN:STANDARD
DTSTART:19701025T030000
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700329T020000
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
END:DAYLIGHT
END:VTIMEZONE
BEGIN:VTODO
UID:phone-42@example.com
DTSTAMP:20250101T000000Z
CREATED:20241231T100000Z
LAST-MODIFIED:20250102T000000Z
SUMMARY:Milch kaufen\, schnell\; bitte
CATEGORIES:Work,Home
PRIORITY:1
X-FOO;X-PARAM="a:b";OTHER=c:some,value\;x
DUE;TZID=Europe/Berlin:20250301T090000
ATTENDEE;CN="Doe, J";ROLE=REQ-PARTICIPANT:mailto:j@example.com
X-APPLE-SORT-ORDER:a very long value that a phone app folds since it is longer than 
 seventy five octets
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER:-PT15M
DESCRIPTION:theirs
END:VALARM
END:VTODO
END:VCALENDAR
)");

// The properties go in just before END:VTODO, each ended by a newline. Whole components such as an
// alarm may be passed the same way.
QByteArray task(const QByteArray& properties)
{
    return crlf("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//T//T//EN\nBEGIN:VTODO\nUID:u1\n"
                "DTSTAMP:20250101T000000Z\nSUMMARY:x\n" +
                properties + "END:VTODO\nEND:VCALENDAR\n");
}

// The lines that are not among the shared properties, in their order: what must survive.
QByteArrayList foreignLines(const QByteArray& text)
{
    // Names that VTodo::write may change directly inside the task. Anything not listed here, such
    // as CATEGORIES or PRIORITY, has to survive.
    static const QByteArrayList shared{
        "SUMMARY", "CREATED",     "STATUS",  "COMPLETED",     "DUE",
        "RRULE",   "DESCRIPTION", "DTSTAMP", "LAST-MODIFIED", "PERCENT-COMPLETE"};
    QByteArrayList kept;
    const auto lines = ContentLines::split(text);
    const ContentLines::Span todo = ContentLines::firstTodo(lines);
    int depth = 0;
    int inside = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // On the first line after BEGIN:VTODO the depth is that of the task's direct properties.
        // In the phone task it is 2, for the open VCALENDAR and VTODO; inside the alarm it is 3.
        if (i == todo.begin + 1)
            inside = depth;
        // END lowers the depth before the check below and BEGIN raises it after, so both lines of
        // a nested component count at the level of its parent.
        if (lines[i].name == "END")
            --depth;
        const bool direct = i > todo.begin && i < todo.end && depth == inside;
        if (lines[i].name == "BEGIN")
            ++depth;
        // Only direct properties of the task are skipped. The alarm's DESCRIPTION and the time
        // zone's RRULE have shared names too, but they belong to the other app and are kept.
        if (!(direct && shared.contains(lines[i].name)))
            kept.append(lines[i].bytes);
    }
    return kept;
}

// The text and the guide contain a comma, a semicolon, a backslash and a line break, the
// characters iCalendar has to escape. The uid is in upper case and has to come back that way.
SyncItem sample()
{
    SyncItem item;
    item.uid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    item.text = QStringLiteral("회의 준비, 자료; 출력\\ 끝");
    item.createdAt = utc("2025-03-01T00:30:00Z");
    item.remindAt = utc("2025-03-02T09:00:00Z");
    item.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=MO");
    item.guide = QStringLiteral("1. 자료를 모읍니다.\n2. 출력합니다: 두 장");
    return item;
}

} // namespace

class TestVTodo : public QObject {
    Q_OBJECT

private slots:
    // Seoul is nine hours ahead of UTC all year. The floating due time below is expected as UTC by
    // that offset, so the result must not depend on the machine's own zone.
    void initTestCase() { QVERIFY(useZone("Asia/Seoul")); }

    void newResourceReadsBack_data()
    {
        QTest::addColumn<SyncItem>("item");
        SyncItem open = sample();
        QTest::newRow("open, reminder, repeat, guide") << open;
        SyncItem done = sample();
        done.done = true;
        done.doneAt = utc("2025-03-03T10:00:00Z");
        // Reading a done task gives no reminder, so an item that kept one would not read back
        // equal.
        done.remindAt.reset();
        QTest::newRow("done") << done;
        // Only the required fields are set, which shows that unset ones come back unset and not as
        // empty values.
        SyncItem plain;
        plain.uid = QStringLiteral("plain");
        plain.text = QStringLiteral("line\nbreak and \"quotes\"");
        plain.createdAt = utc("2025-03-01T00:30:00Z");
        QTest::newRow("nothing optional") << plain;
    }
    void newResourceReadsBack()
    {
        QFETCH(SyncItem, item);
        const QByteArray written = VTodo::write(item, {}, now);
        const auto read = VTodo::read(written);
        QVERIFY(read);
        QCOMPARE(read->item, item);
        QCOMPARE(read->modified, now);
        // A reminder is written twice, as the absolute trigger of an alarm and as the due time,
        // and without a reminder neither may appear.
        QCOMPARE(written.contains("TRIGGER;VALUE=DATE-TIME:20250302T090000Z"), bool(item.remindAt));
        QCOMPARE(written.contains("DUE:20250302T090000Z"), bool(item.remindAt));
    }

    void readsOtherAppsTasks_data()
    {
        QTest::addColumn<QByteArray>("resource");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QDateTime>("remindAt");
        QTest::addColumn<QString>("text");
        // Berlin is one hour ahead of UTC on 1 March, so 09:00 there is 08:00 UTC. The alarm 15
        // minutes earlier does not move the reminder.
        QTest::newRow("due in the calendar's own zone")
            << phoneTask << false << utc("2025-03-01T08:00:00Z")
            << QStringLiteral("Milch kaufen, schnell; bitte");
        // The template has no VTIMEZONE, so the zone has to be found by its name: 09:00 in New
        // York is 14:00 UTC in winter.
        QTest::newRow("due in a zone the calendar does not define")
            << task("DUE;TZID=America/New_York:20250301T090000\n") << false
            << utc("2025-03-01T14:00:00Z") << QStringLiteral("x");
        // 09:00 without a zone is 09:00 in Seoul, which is midnight UTC.
        QTest::newRow("floating due is this computer's time")
            << task("DUE:20250301T090000\n") << false << utc("2025-03-01T00:00:00Z")
            << QStringLiteral("x");
        // An invalid QDateTime in this column means that no reminder is expected.
        QTest::newRow("a due day names no moment")
            << task("DUE;VALUE=DATE:20250301\n") << false << QDateTime() << QStringLiteral("x");
        QTest::newRow("start time") << task("DTSTART:20250301T090000Z\n") << false
                                    << utc("2025-03-01T09:00:00Z") << QStringLiteral("x");
        QTest::newRow("absolute alarm of another app")
            << task("BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER;VALUE=DATE-TIME:20250301T070000Z\n"
                    "END:VALARM\n")
            << false << utc("2025-03-01T07:00:00Z") << QStringLiteral("x");
        // The trigger counts from a start or due time, and this task has neither.
        QTest::newRow("relative alarm alone") << task("BEGIN:VALARM\nTRIGGER:-PT5M\nEND:VALARM\n")
                                              << false << QDateTime() << QStringLiteral("x");
        // There is a due time, but a finished task has nothing left to remind of.
        QTest::newRow("done by status keeps no reminder")
            << task("STATUS:COMPLETED\nDUE:20250301T090000Z\n") << true << QDateTime()
            << QStringLiteral("x");
        // COMPLETED alone is enough, without a STATUS line.
        QTest::newRow("done by completion time")
            << task("COMPLETED:20250301T090000Z\n") << true << QDateTime() << QStringLiteral("x");
        // The task still has to be read; only the start time is dropped, since QDate has no year
        // 0.
        QTest::newRow("a year the file cannot keep")
            << task("DTSTART:00000101T000000Z\n") << false << QDateTime() << QStringLiteral("x");
        // The task stands without a VCALENDAR around it, and a missing summary is replaced by a
        // placeholder text.
        QTest::newRow("bare VTODO, no summary")
            << crlf("BEGIN:VTODO\nUID:u1\nDTSTAMP:20250101T000000Z\nEND:VTODO\n") << false
            << QDateTime() << QStringLiteral("(제목 없음)");
    }
    void readsOtherAppsTasks()
    {
        QFETCH(QByteArray, resource);
        QFETCH(bool, done);
        QFETCH(QDateTime, remindAt);
        QFETCH(QString, text);
        const auto read = VTodo::read(resource);
        QVERIFY(read);
        QCOMPARE(read->item.done, done);
        // No reminder and an invalid time are made equal here, so that one column can express
        // both.
        QCOMPARE(read->item.remindAt.value_or(QDateTime()), remindAt);
        QCOMPARE(read->item.text, text);
    }

    void refusesWhatIsNoTask_data()
    {
        QTest::addColumn<QByteArray>("resource");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not iCalendar") << QByteArray("<html>502 Bad Gateway</html>");
        // A valid calendar, but with no VTODO in it.
        QTest::newRow("an event") << crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:e\nEND:VEVENT\n"
                                          "END:VCALENDAR\n");
        QTest::newRow("no UID") << crlf("BEGIN:VCALENDAR\nBEGIN:VTODO\nSUMMARY:x\nEND:VTODO\n"
                                        "END:VCALENDAR\n");
        // Found by the fuzz target: cleaned of control characters it was written back empty.
        QTest::newRow("a UID of control characters")
            << crlf("BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:\x03\x03\nSUMMARY:x\nEND:VTODO\n"
                    "END:VCALENDAR\n");
    }
    void refusesWhatIsNoTask()
    {
        QFETCH(QByteArray, resource);
        QVERIFY(!VTodo::read(resource));
    }

    // Each shared property changed on its own: only its lines change, everything else of the
    // other app stays byte for byte and in order, and the resource reads back as written.
    void keepsWhatOtherAppsStored_data()
    {
        // The number picks the field that the test body changes; 5 changes them all.
        QTest::addColumn<int>("change");
        QTest::newRow("text") << 0;
        QTest::newRow("done") << 1;
        QTest::newRow("reminder moved") << 2;
        QTest::newRow("repeat") << 3;
        QTest::newRow("guide") << 4;
        QTest::newRow("all at once") << 5;
    }
    void keepsWhatOtherAppsStored()
    {
        QFETCH(int, change);
        const auto before = VTodo::read(phoneTask);
        QVERIFY(before);
        // Starting from what was read, the item differs from the stored task only in the fields
        // set below.
        SyncItem item = before->item;
        if (change == 0 || change == 5)
            item.text = QStringLiteral("우유 사기");
        if (change == 2 || change == 5)
            item.remindAt = utc("2025-03-05T01:00:00Z");
        if (change == 3 || change == 5)
            item.repeat = QStringLiteral("FREQ=DAILY");
        if (change == 4 || change == 5)
            item.guide = QStringLiteral("마트에 갑니다.");
        // This comes after the reminder is set on purpose: with all changes at once, being done
        // has to clear the new reminder again.
        if (change == 1 || change == 5) {
            item.done = true;
            item.doneAt = now;
            item.remindAt.reset();
        }
        const QByteArray written = VTodo::write(item, phoneTask, now);
        const auto after = VTodo::read(written);
        QVERIFY(after);
        QCOMPARE(after->item, item);
        const QByteArrayList expected = foreignLines(phoneTask);
        // Our own alarm is ours: cut it out before comparing.
        QByteArray theirs = written;
        // In our alarm DESCRIPTION follows ACTION directly. The phone's alarm has its TRIGGER in
        // between, so it is not matched and stays in the comparison.
        const qsizetype ours = theirs.indexOf("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:");
        // The 12 is the length of the END:VALARM line with its CR LF, so the cut takes the whole
        // last line along.
        if (ours >= 0)
            theirs.remove(ours, theirs.indexOf("END:VALARM\r\n", ours) + 12 - ours);
        // Our alarm is added only for a reminder that was changed and still exists. That is the
        // row with the moved reminder alone; with all changes at once the reminder has been
        // cleared.
        QCOMPARE(ours >= 0, item.remindAt && item.remindAt != before->item.remindAt);
        const QByteArrayList got = foreignLines(theirs);
        QCOMPARE(got, expected);
    }

    void unchangedItemKeepsEveryByte()
    {
        const auto before = VTodo::read(phoneTask);
        QVERIFY(before);
        // The time passed in is later than the stored stamps, so this also shows that they are not
        // renewed when nothing has changed.
        QCOMPARE(VTodo::write(before->item, phoneTask, now), phoneTask);
    }

    // A reminder that came from a start time or another app's alarm goes when the user clears
    // it, or the next reading would bring it back; an alarm relative to a time stays.
    void clearedReminderDoesNotComeBack_data()
    {
        QTest::addColumn<QByteArray>("resource");
        QTest::newRow("due") << task("DUE:20250301T090000Z\n");
        QTest::newRow("start") << task("DTSTART:20250301T090000Z\n");
        // The absolute alarm gave the reminder and has to go. The relative one next to it names no
        // moment by itself and has to stay.
        QTest::newRow("their absolute alarm")
            << task("BEGIN:VALARM\nTRIGGER;VALUE=DATE-TIME:20250301T070000Z\nEND:VALARM\n"
                    "BEGIN:VALARM\nTRIGGER:-PT5M\nEND:VALARM\n");
        // Our own resource holds the reminder in two places, the due time and the alarm. Either
        // one left behind would bring it back.
        QTest::newRow("ours") << VTodo::write(sample(), {}, now);
    }
    void clearedReminderDoesNotComeBack()
    {
        QFETCH(QByteArray, resource);
        auto item = VTodo::read(resource)->item;
        QVERIFY(item.remindAt);
        item.remindAt.reset();
        const QByteArray written = VTodo::write(item, resource, now);
        QCOMPARE(VTodo::read(written)->item, item);
        // Rows without a relative alarm have false on both sides, so this also checks that none is
        // added.
        QCOMPARE(written.contains("TRIGGER:-PT5M"), resource.contains("TRIGGER:-PT5M"));
    }

    // libical drops the blanks at either end of a value it reads: a value that starts with
    // tabs must read the same before and after one of our edits (found by the fuzz target).
    void valuesStartingWithBlanksReadBackAsWritten()
    {
        // The UID has blanks on both ends and the description a space and a tab in front, while
        // the summary is plain, so the edit below touches neither of them.
        const QByteArray resource = crlf("BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:\t\tu1 \n"
                                         "SUMMARY:x\nDESCRIPTION: \t안내\nEND:VTODO\n"
                                         "END:VCALENDAR\n");
        auto item = VTodo::read(resource)->item;
        QCOMPARE(item.uid, QStringLiteral("u1"));
        QCOMPARE(item.guide, QStringLiteral("안내"));
        item.text = QStringLiteral("새 글");
        QCOMPARE(VTodo::read(VTodo::write(item, resource, now))->item, item);
        // The same trimming has to apply to text typed here, or an item would differ from itself
        // once it has been written and read.
        QCOMPARE(VTodo::normalText(QStringLiteral("\t 할 일 \t")), QStringLiteral("할 일"));
    }

    // A done task that still carries our alarm (another app marked it done) takes a new text:
    // there is no reminder to write the alarm for.
    void doneTaskWithOurAlarmTakesANewText()
    {
        QByteArray resource = VTodo::write(sample(), {}, now);
        // Only the status changes, as when another app ticks the task off: the due time and our
        // alarm stay in the resource.
        resource.replace("STATUS:NEEDS-ACTION", "STATUS:COMPLETED");
        auto item = VTodo::read(resource)->item;
        // The reminder is not reported although its lines are still there, so the write below
        // meets an alarm without a time to give it.
        QVERIFY(item.done && !item.remindAt);
        item.text = QStringLiteral("새 글");
        QCOMPARE(VTodo::read(VTodo::write(item, resource, now))->item, item);
    }

    void uidsBecomeStableIds()
    {
        const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        // A uid that is a UUID is taken as the id itself, which keeps to-dos from this app under
        // their own id.
        QCOMPARE(SyncIds::idForUid(uuid), QUuid::fromString(uuid));
        // Other uids have to give the same id on each call; a random one would make the same task
        // look new in every round.
        QCOMPARE(SyncIds::idForUid(QStringLiteral("phone-42@example.com")),
                 SyncIds::idForUid(QStringLiteral("phone-42@example.com")));
        QVERIFY(!SyncIds::idForUid(QStringLiteral("phone-42@example.com")).isNull());
        QVERIFY(SyncIds::idForUid(QStringLiteral("a")) != SyncIds::idForUid(QStringLiteral("b")));
    }
};

QTEST_GUILESS_MAIN(TestVTodo)
#include "tst_VTodo.moc"
