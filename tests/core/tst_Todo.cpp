/*
 * Holds the JSON form of to-dos to two standards: what is written must match Qt's own indented
 * JSON byte for byte, and what is read must follow one set of lenient rules. The writer,
 * encodeTodoList, is compared with a document that qtDocument builds from encodeTodo through
 * QJsonDocument, on a hand-made list and on random ones. On the reading side the rows are run
 * through both readListFast and readListQt, or through readList, which takes the file as a whole.
 * A list that is no JSON array fails altogether, while a bad element inside an array fails alone.
 */
#include "core/todos/Todo.h"
#include "core/todos/TodoJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

namespace {

// The text is expected to name its zone; without one Qt would read it as local time, and the
// result would depend on the machine.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs).toUTC();
}

// Each call makes a new id, so two to-dos with the same text are still not equal; a test that
// compares lists has to keep the one it wrote.
Todo todo(const QString& text)
{
    Todo t;
    t.id = QUuid::createUuid();
    t.text = text;
    t.createdAt = utc("2025-03-01T00:30:00Z");
    return t;
}

// Every timestamp cut to the whole seconds the file keeps.
QList<Todo> wholeSeconds(QList<Todo> todos)
{
    auto cut = [](QDateTime& d) {
        d = QDateTime::fromSecsSinceEpoch(d.toSecsSinceEpoch(), Qt::UTC);
    };
    for (Todo& t : todos) {
        cut(t.createdAt);
        // Unset optional dates stay unset; only a value that is there is cut in place.
        if (t.doneAt)
            cut(*t.doneAt);
        if (t.remindAt)
            cut(*t.remindAt);
    }
    return todos;
}

// The same to-dos with every kind of text the writer must escape as Qt does.
QList<Todo> variedList()
{
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    // The loop gives the 32 controls from 0x00 to 0x1f, which JSON demands be escaped. 0x7f is a
    // control character too, but JSON lets it stand as it is.
    controls += QChar(0x7f);

    QList<Todo> list;
    list << todo(QStringLiteral("내일 오후 3시에 \"보고서\" 보내기"));
    Todo done = todo(QStringLiteral("C:\\Users\\경로 / slash"));
    done.done = true;
    // The fraction is there to be lost: the file holds 09:15:42, cut and not rounded up to 43.
    done.doneAt = utc("2025-03-02T09:15:42.789Z");
    done.guide = QStringLiteral("## 방법\n1. **먼저** 준비\n\t- 탭과 \r 복귀");
    done.guideState = GuideState::ready;
    list << done;
    Todo scheduled = todo(QStringLiteral("emoji 🎉👩‍💻 and é ü ß ✓"));
    // Rounding this time up would carry it into 2032, so it shows at once if the milliseconds are
    // not simply cut.
    scheduled.remindAt = utc("2031-12-31T23:59:59.999Z");
    scheduled.guideState = GuideState::pending;
    list << scheduled;
    Todo failed = todo(controls);
    failed.guide = QStringLiteral("실패: 로그인이 필요합니다.");
    failed.guideState = GuideState::failed;
    list << failed;
    // Lone surrogates cannot be UTF-8; Qt writes them as \u escapes.
    list << todo(QString(QChar(0xd800)) + QStringLiteral("a") + QChar(0xdfff) + QChar(0xdbff));
    // A text of one blank has to come back unchanged, so nothing on the way may trim it.
    list << todo(QStringLiteral(" "));
    return list;
}

// The reference for encodeTodoList: the same objects, printed by Qt. Any change to encodeTodo
// changes this side as well, which is why its keys and values have tests of their own below.
QByteArray qtDocument(const QList<Todo>& todos)
{
    QJsonArray array;
    for (const Todo& t : todos)
        array.append(encodeTodo(t));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace

class TestTodo : public QObject {
    Q_OBJECT
private slots:
    void documentIsQtsIndentedJson()
    {
        const QList<Todo> list = variedList();
        QCOMPARE(encodeTodoList(list), qtDocument(list));
        // Qt puts the closing bracket of an empty array on a line of its own. The literal pins
        // that form, and the next line shows that Qt still prints it.
        QCOMPARE(encodeTodoList({}), QByteArray("[\n]\n"));
        QCOMPARE(encodeTodoList({}), qtDocument({}));
    }

    // Random UTF-16 text from every range the writer treats apart, random dates over the years
    // 0000-9999 (written as Qt writes them) and random optional fields.
    void randomListsAreQtsIndentedJson()
    {
        // Whole ranges, then the units at each edge between them.
        constexpr char16_t ranges[][2] = {{0x00, 0x7f},     {0x80, 0x7ff},    {0x800, 0xd7ff},
                                          {0xd800, 0xdfff}, {0xe000, 0xffff}, {u'"', u'\\'},
                                          {0x1f, 0x20},     {0x7f, 0x80},     {0x7ff, 0x800},
                                          {0xd7ff, 0xd800}, {0xdbff, 0xdc00}, {0xdfff, 0xe000}};
        // A fixed seed makes the same 2000 to-dos on each run, so a mismatch can be found again.
        QRandomGenerator random(20250301);
        // Gives 0 to 11 UTF-16 units. A range is drawn first and then a unit in it, so the narrow
        // ranges at the edges come up as often as the wide ones. Surrogates are drawn singly,
        // which leaves most of them without a partner.
        auto text = [&random, &ranges] {
            QString t;
            for (int n = random.bounded(12); n > 0; --n) {
                const auto& r = ranges[random.bounded(int(std::size(ranges)))];
                // The upper bound of bounded is exclusive, hence the + 1: the pair {0x1f, 0x20}
                // gives either of its two units.
                t += QChar(char16_t(random.bounded(int(r[0]), int(r[1]) + 1)));
            }
            return t;
        };
        auto date = [&random] {
            return QDateTime::fromMSecsSinceEpoch(
                random.bounded(qint64(-62167219200000), qint64(253402300799999)), Qt::UTC);
        };
        QList<Todo> list;
        for (int i = 0; i < 2000; ++i) {
            Todo t = todo(text());
            t.createdAt = date();
            // The fields are drawn independently, so a done to-do may carry a reminder, which the
            // reader would drop. That does no harm here, since only the two written forms are
            // compared.
            t.done = random.bounded(2);
            if (random.bounded(2))
                t.doneAt = date();
            if (random.bounded(2))
                t.remindAt = date();
            if (random.bounded(2))
                t.guide = text();
            // The cast takes the four states to be numbered 0 to 3; a new state would need a
            // larger bound to be covered.
            t.guideState = GuideState(random.bounded(4));
            // encodeTodo also supplies the reference document, so a wrong date in it would appear
            // on both sides and go unnoticed below. Comparing it with Qt's own ISO form closes
            // that gap.
            QCOMPARE(encodeTodo(t).value(u"createdAt").toString(),
                     t.createdAt.toString(Qt::ISODate));
            list << t;
        }
        QCOMPARE(encodeTodoList(list), qtDocument(list));
    }

    void objectKeysAndValues()
    {
        Todo plain = todo(QStringLiteral("전화하기"));
        // Almost a full second, to show that the written time is cut to 00:30:00 and not rounded
        // to 00:30:01.
        plain.createdAt = utc("2025-03-01T00:30:00.999Z");
        const QJsonObject object = encodeTodo(plain);
        // QJsonObject gives its keys in sorted order. An unset doneAt, remindAt or guide leaves
        // its key out instead of writing null, so five remain.
        QCOMPARE(object.keys(), QStringList({QStringLiteral("createdAt"), QStringLiteral("done"),
                                             QStringLiteral("guideState"), QStringLiteral("id"),
                                             QStringLiteral("text")}));
        QCOMPARE(object.value(u"createdAt").toString(), QStringLiteral("2025-03-01T00:30:00Z"));
        QCOMPARE(object.value(u"done"), QJsonValue(false));
        QCOMPARE(object.value(u"guideState").toString(), QStringLiteral("none"));
        // Ids are written in upper case without braces, whereas QUuid's own text is in lower case.
        QCOMPARE(object.value(u"id").toString(), plain.id.toString(QUuid::WithoutBraces).toUpper());

        const QList<Todo> list = variedList();
        // The second to-do is the done one: the five fixed keys plus doneAt and guide make seven.
        QCOMPARE(encodeTodo(list[1]).keys().size(), 7);
        QCOMPARE(encodeTodo(list[1]).value(u"doneAt").toString(),
                 QStringLiteral("2025-03-02T09:15:42Z"));
        QCOMPARE(encodeTodo(list[2]).value(u"remindAt").toString(),
                 QStringLiteral("2031-12-31T23:59:59Z"));
    }

    void unwritableDateFailsTheDocument()
    {
        Todo t = todo(QStringLiteral("a"));
        // The optional is set but holds an invalid date, which is not the same as having no
        // reminder. It has no text form, so the writer cannot simply leave it out.
        t.remindAt = QDateTime();
        // One to-do that cannot be written empties the whole result, even with a good one before
        // it. The caller can tell this from an empty list, which is written as brackets and line
        // feeds.
        QVERIFY(encodeTodoList({todo(QStringLiteral("b")), t}).isEmpty());
        // One hour past 23:00 on the last day of 9999 is the year 10000, which no longer fits four
        // digits. It is reached by adding, since the text form cannot express it.
        t.remindAt = utc("9999-12-31T23:00:00Z").addSecs(3600);
        QVERIFY(encodeTodoList({t}).isEmpty());
    }

    void roundTripKeepsEverythingButSubSeconds()
    {
        const QList<Todo> list = variedList();
        // The result has two levels: the outer value is empty when the document is no list, and
        // each element is empty when that to-do could not be decoded. Both have to be checked
        // before use.
        const auto elements = TodoJson::readList(encodeTodoList(list));
        QVERIFY(elements);
        QList<Todo> read;
        for (const auto& element : *elements) {
            QVERIFY(element);
            read << *element;
        }
        QCOMPARE(read, wholeSeconds(list));
    }

    void tolerantReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // freshId means the id differs from the one fixed id used in these rows, and createdNow
        // that the creation time was filled in while reading.
        QTest::addColumn<bool>("freshId");
        QTest::addColumn<bool>("createdNow");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("hasDoneAt");
        QTest::addColumn<bool>("hasRemindAt");
        QTest::addColumn<QString>("guide"); // null: absent
        QTest::addColumn<GuideState>("state");

        const QString none;
        const auto N = GuideState::none;
        QTest::newRow("not an object") << QByteArray("[\"text\"]") << false << false << false
                                       << false << false << false << none << N;
        QTest::newRow("null") << QByteArray("null") << false << false << false << false << false
                              << false << none << N;
        QTest::newRow("no text") << QByteArray(R"({"id":"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B"})")
                                 << false << false << false << false << false << false << none << N;
        QTest::newRow("number text") << QByteArray(R"({"text":5})") << false << false << false
                                     << false << false << false << none << N;
        // Text is the one member a to-do cannot do without. A missing id is made up, a missing
        // creation time becomes the present, and the rest stays unset.
        QTest::newRow("only text") << QByteArray(R"({"text":"a"})") << true << true << true << false
                                   << false << false << none << N;
        // The id is in lower case here and compared with its upper-case form below; as QUuid
        // values the two are equal, so it does not count as fresh.
        QTest::newRow("everything")
            << QByteArray(R"({"text":"a","id":"0b7e5d4c-3a2f-4e1d-9c8b-7a6f5e4d3c2b",
            "createdAt":"2025-03-01T00:30:00Z","done":true,"doneAt":"2025-03-02T00:00:00Z",
            "guide":"g","guideState":"failed"})")
            << true << false << false << true << true << false << QStringLiteral("g")
            << GuideState::failed;
        // A to-do that is done has nothing left to remind of, so its reminder is dropped on
        // reading although the date itself is good.
        QTest::newRow("done drops remindAt")
            << QByteArray(R"({"text":"a","done":true,"remindAt":"2025-03-02T00:00:00Z"})") << true
            << true << true << true << false << false << none << N;
        QTest::newRow("open keeps remindAt")
            << QByteArray(R"({"text":"a","done":false,"remindAt":"2025-03-02T00:00:00Z"})") << true
            << true << true << false << false << true << none << N;
        // A state that is not known falls back on the guide: with one it is ready, without one it
        // is none. The word done is a state that does not exist.
        QTest::newRow("unknown state with guide")
            << QByteArray(R"({"text":"a","guide":"g","guideState":"done"})") << true << true << true
            << false << false << false << QStringLiteral("g") << GuideState::ready;
        // State names are matched with their case, so Ready is as unknown as any other word.
        QTest::newRow("unknown state without guide")
            << QByteArray(R"({"text":"a","guideState":"Ready"})") << true << true << true << false
            << false << false << none << N;
        QTest::newRow("state of wrong type with guide")
            << QByteArray(R"({"text":"a","guide":"g","guideState":2})") << true << true << true
            << false << false << false << QStringLiteral("g") << GuideState::ready;
        QTest::newRow("pending stays pending")
            << QByteArray(R"({"text":"a","guideState":"pending"})") << true << true << true << false
            << false << false << none << GuideState::pending;
        // A member of the wrong type does not spoil the to-do. The string "true" is not the
        // boolean, so done stays false, and the number given for createdAt is not taken as a time.
        QTest::newRow("wrong types count as missing")
            << QByteArray(R"({"text":"a","id":7,"createdAt":1740789000,"done":"true",
                "doneAt":1,"remindAt":null,"guide":["g"]})")
            << true << true << true << false << false << false << none << N;
        // Three ways to fail: a date without a time, 29 February in a year that is not a leap
        // year, and hour 24. The creation time falls back to the present and the other two stay
        // unset.
        QTest::newRow("dates that do not parse")
            << QByteArray(R"({"text":"a","createdAt":"2025-03-01","doneAt":"2025-02-29T00:00:00Z",
                "remindAt":"2025-03-01T24:00:00Z"})")
            << true << true << true << false << false << false << none << N;
        // QUuid itself would accept the braces, but the reader takes only the plain form, so this
        // id is replaced.
        QTest::newRow("id in braces or short")
            << QByteArray(R"({"text":"a","id":"{0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B}"})") << true
            << true << true << false << false << false << none << N;
        // One digit short of the 36 characters an id has.
        QTest::newRow("short id")
            << QByteArray(R"({"text":"a","id":"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2"})") << true
            << true << true << false << false << false << none << N;
        // A character beyond Latin-1 in a digit's place, once in one UTF-16 unit, once in two.
        QTest::newRow("id with a wide character")
            << QByteArray(R"({"text":"a","id":"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2가"})") << true
            << true << true << false << false << false << none << N;
        QTest::newRow("id with a character outside the BMP")
            << QByteArray(R"({"text":"a","id":"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2😀"})") << true
            << true << true << false << false << false << none << N;
        QTest::newRow("id with a Latin-1 letter")
            << QByteArray(R"({"text":"a","id":"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2é"})") << true
            << true << true << false << false << false << none << N;
    }

    // Both readers behind the file apply the same rules.
    void tolerantReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(bool, freshId);
        QFETCH(bool, createdNow);
        QFETCH(bool, done);
        QFETCH(bool, hasDoneAt);
        QFETCH(bool, hasRemindAt);
        QFETCH(QString, guide);
        QFETCH(GuideState, state);

        const QByteArray document = '[' + json + ']';
        // Taken before the reading, so that a creation time filled in by the reader cannot be
        // earlier. The dates in the rows lie in the past and fall before it.
        const auto before = QDateTime::currentDateTimeUtc();
        for (const auto& elements :
             {TodoJson::readListFast(document), TodoJson::readListQt(document)}) {
            QVERIFY(elements);
            QCOMPARE(elements->size(), 1);
            const std::optional<Todo> t = elements->first();
            QCOMPARE(t.has_value(), decodes);
            if (!t)
                continue;
            QVERIFY(!t->id.isNull());
            QCOMPARE(t->id != QUuid::fromString(u"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B"), freshId);
            QCOMPARE(t->createdAt >= before, createdNow);
            if (!createdNow)
                QCOMPARE(t->createdAt, utc("2025-03-01T00:30:00Z"));
            QCOMPARE(t->done, done);
            QCOMPARE(t->doneAt.has_value(), hasDoneAt);
            QCOMPARE(t->remindAt.has_value(), hasRemindAt);
            // A null QString stands for no guide at all and differs here from an empty one, which
            // would be a guide without text.
            QCOMPARE(t->guide.has_value(), !guide.isNull());
            if (t->guide)
                QCOMPARE(*t->guide, guide);
            QCOMPARE(t->guideState, state);
        }
        // Decoding from a QJsonValue is a third way in. It is only held to accepting and refusing
        // the same elements as the two readers.
        const auto viaValue = decodeTodo(QJsonDocument::fromJson(document).array().first());
        QCOMPARE(viaValue.has_value(), decodes);
    }

    void freshIdsDifferEachRead()
    {
        const QByteArray document = R"([{"text":"a"}])";
        // Both reads see the same bytes, yet the id is made up anew each time. Until such a to-do
        // has been written with its id, it cannot be found again by id after another read.
        QVERIFY(TodoJson::readList(document)->first()->id !=
                TodoJson::readList(document)->first()->id);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: does not parse

        const QDateTime no;
        QTest::newRow("Z") << QStringLiteral("2025-03-01T00:30:00Z") << utc("2025-03-01T00:30:00Z");
        // The fourth digit of the fraction is cut, giving 123 milliseconds.
        QTest::newRow("fraction") << QStringLiteral("2025-03-01T00:30:00.1234Z")
                                  << utc("2025-03-01T00:30:00.123Z");
        QTest::newRow("offset") << QStringLiteral("2025-03-01T09:30:00+09:00")
                                << utc("2025-03-01T00:30:00Z");
        // An offset of minus 31 minutes means UTC is 31 minutes ahead: 23:59:00.5 becomes
        // 00:30:00.5 on the next day, which is 1 March.
        QTest::newRow("negative offset")
            << QStringLiteral("2025-02-28T23:59:00.5-00:31") << utc("2025-03-01T00:30:00.500Z");
        QTest::newRow("leap day") << QStringLiteral("2024-02-29T12:00:00Z")
                                  << utc("2024-02-29T12:00:00Z");
        // The earliest time accepted; the row with an offset further down starts from the same day
        // and falls before it.
        QTest::newRow("year 0000 start") << QStringLiteral("0000-01-01T00:00:00Z")
                                         << QDateTime::fromSecsSinceEpoch(-62167219200, Qt::UTC);
        QTest::newRow("no zone") << QStringLiteral("2025-03-01T00:30:00") << no;
        QTest::newRow("date only") << QStringLiteral("2025-03-01") << no;
        QTest::newRow("no seconds") << QStringLiteral("2025-03-01T00:30Z") << no;
        QTest::newRow("space") << QStringLiteral("2025-03-01 00:30:00Z") << no;
        QTest::newRow("not a leap year") << QStringLiteral("2025-02-29T00:00:00Z") << no;
        QTest::newRow("hour 24") << QStringLiteral("2025-03-01T24:00:00Z") << no;
        QTest::newRow("leap second") << QStringLiteral("2016-12-31T23:59:60Z") << no;
        QTest::newRow("empty fraction") << QStringLiteral("2025-03-01T00:30:00.Z") << no;
        QTest::newRow("trailing") << QStringLiteral("2025-03-01T00:30:00Zx") << no;
        QTest::newRow("offset without colon") << QStringLiteral("2025-03-01T00:30:00+0900") << no;
        // The year is in range as written, but one hour less in UTC is 23:30 on the day before
        // year 0000 begins.
        QTest::newRow("before year 0 in UTC") << QStringLiteral("0000-01-01T00:30:00+01:00") << no;
        // One hour more in UTC is 00:30 in the year 10000, which the writer could not write back.
        QTest::newRow("after 9999 in UTC") << QStringLiteral("9999-12-31T23:30:00-01:00") << no;
        QTest::newRow("wide digits") << QStringLiteral("２025-03-01T00:30:00Z") << no;
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // The to-do has to be open, because a done one would lose its reminder and make every date
        // look unreadable.
        const QByteArray document =
            "[{\"text\":\"a\",\"done\":false,\"remindAt\":\"" + text.toUtf8() + "\"}]";
        for (const auto& elements :
             {TodoJson::readListFast(document), TodoJson::readListQt(document)}) {
            QVERIFY(elements);
            const std::optional<QDateTime> read = elements->first()->remindAt;
            QCOMPARE(read.has_value(), expected.isValid());
            if (read)
                QCOMPARE(*read, expected);
        }
    }

    void anyValidJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");

        QTest::newRow("escapes") << QByteArray(
                                        "[{\"text\":\"\\u00e9\\/\\\"\\\\\\b\\f\\n\\r\\t\\u0000\"}]")
                                 << QStringLiteral("é/\"\\\b\f\n\r\t") + QChar(0);
        QTest::newRow("surrogate pair")
            << QByteArray(R"([{"text":"\ud83d\ude00"}])") << QStringLiteral("😀");
        // Half a pair has no UTF-8 form, but a QString can hold it, and it is kept as it stands.
        QTest::newRow("lone surrogate")
            << QByteArray(R"([{"text":"a\udc00"}])") << QStringLiteral("a") + QChar(0xdc00);
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBF[{\"text\":\"a\"}]") << QStringLiteral("a");
        // The mark at the start of the file is skipped, while the two inside the string belong to
        // the text and stay. The literal is split before the a, which would otherwise be read as
        // one more hex digit of \xBF.
        QTest::newRow("byte order marks opening the text")
            << QByteArray("\xEF\xBB\xBF[{\"text\":\"\xEF\xBB\xBF\xEF\xBB\xBF"
                          "a\"}]")
            << QString(2, QChar(0xFEFF)) + u'a';
        // A lone surrogate or a raw control character leaves the file to Qt's parser.
        QTest::newRow("byte order marks opening the text, read by Qt")
            << QByteArray("[{\"x\":\"\\udc00\",\"text\":\"\xEF\xBB\xBF\xEF\xBB\xBF"
                          "a\"}]")
            << QString(2, QChar(0xFEFF)) + u'a';
        QTest::newRow("a byte order mark opening the text, read by Qt")
            << QByteArray("[{\"k\x01\":0,\"text\":\"\xEF\xBB\xBF\\\"a\"}]")
            << QChar(0xFEFF) + QStringLiteral("\"a");
        QTest::newRow("escaped key, spacing")
            << QByteArray(" [ {\r\n\"t\\u0065xt\" :\t\"a\" } ] ") << QStringLiteral("a");
        // The number is too large for 64 bits. It belongs to an unknown member and must not cost
        // the to-do or the file.
        QTest::newRow("big number elsewhere")
            << QByteArray(R"([{"n":123456789012345678901234567890,"text":"a"}])")
            << QStringLiteral("a");
        QTest::newRow("repeated key: last wins")
            << QByteArray(R"([{"text":"a","text":"b"}])") << QStringLiteral("b");
    }

    void anyValidJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        const auto elements = TodoJson::readList(json);
        QVERIFY(elements);
        QCOMPARE(elements->size(), 1);
        QVERIFY(elements->first());
        QCOMPARE(elements->first()->text, text);
    }

    // Members the program does not know travel with the to-do through reading and writing. Their
    // values are copied as raw text, so 1E2 does not become 100 and the blanks inside the brackets
    // stay.
    void unknownMembersAreWrittenInKeyOrder()
    {
        // Each member as the file had it, sorted among the known keys; both readers agree.
        const QByteArray document =
            R"([{"text":"a","zz":[1,  2],"aa":1E2,"id":"0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B",)"
            R"("hello":{"x" : 1},"done":false,"createdAt":"2025-03-01T00:30:00Z"}])";
        // The sorted order puts aa before createdAt, hello between guideState and id, and zz after
        // text. The guideState line is new: the input has none, and the default is written out.
        const QByteArray expected = R"([
    {
        "aa": 1E2,
        "createdAt": "2025-03-01T00:30:00Z",
        "done": false,
        "guideState": "none",
        "hello": {"x" : 1},
        "id": "0B7E5D4C-3A2F-4E1D-9C8B-7A6F5E4D3C2B",
        "text": "a",
        "zz": [1,  2]
    }
]
)";
        for (const auto& elements :
             {TodoJson::readListFast(document), TodoJson::readListQt(document)}) {
            QVERIFY(elements && elements->size() == 1 && elements->first());
            QCOMPARE(encodeTodoList({*elements->first()}), expected);
            // Order and spacing differ between the input and the written form, yet reading either
            // gives an equal to-do.
            QCOMPARE(TodoJson::readList(expected)->first(), elements->first());
        }
    }

    void notAnArray_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("object") << QByteArray(R"({"text":"a"})");
        QTest::newRow("cut off") << QByteArray(R"([{"text":"a"})");
        QTest::newRow("trailing garbage") << QByteArray(R"([{"text":"a"}] x)");
        // The byte 0xC3 opens a two-byte character, but 0x28 is an ordinary bracket and cannot
        // continue it. The whole document is refused instead of being read with a replacement
        // character.
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"text\":\"\xC3\x28\"}]");
        QTest::newRow("trailing comma") << QByteArray(R"([{"text":"a"},])");
        QTest::newRow("two documents") << QByteArray("[]\n[]");
    }

    void notAnArray()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!TodoJson::readList(json));
    }

    void guideStateStrings()
    {
        for (GuideState s :
             {GuideState::none, GuideState::pending, GuideState::ready, GuideState::failed}) {
            // Each state has a QString and a UTF-8 name with separate functions for each, and both
            // pairs have to lead back to the state they began with.
            QCOMPARE(guideStateFromString(guideStateString(s)), s);
            QCOMPARE(guideStateFromUtf8(guideStateUtf8(s)), s);
        }
        QCOMPARE(guideStateString(GuideState::pending), QStringLiteral("pending"));
        QVERIFY(!guideStateFromString(QStringLiteral("READY")));
        QVERIFY(!guideStateFromString(QString()));
        QVERIFY(!guideStateFromString(QStringLiteral("ready ")));
        QVERIFY(!guideStateFromUtf8("READY"));
        // The length of 6 is given outright, so the view includes the zero byte after ready. A
        // comparison that stopped at the zero would wrongly accept it.
        QVERIFY(!guideStateFromUtf8(std::string_view("ready\0", 6)));
    }
};

QTEST_GUILESS_MAIN(TestTodo)
#include "tst_Todo.moc"
