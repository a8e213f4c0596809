/*
 * Checks how TimeList turns typed text into a sorted list of times of day without duplicates, and
 * back into its stored form. The parse rows pair a text with whether it is accepted and with the
 * form it is stored in; repair is the lenient way in, which drops bad pieces instead of refusing
 * the whole text. A random test holds parse to the result of parseVerbatim, the same reading
 * without the blanks shortened first.
 */
#include "core/time/TimeList.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestTimeList : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("times"); // the parsed list in its stored form

        QTest::newRow("stored form") << u"9:00,13:00,18:00"_s << true << u"9:00,13:00,18:00"_s;
        QTest::newRow("sorted, Korean and clock") << u"오후 6시, 9:00"_s << true << u"9:00,18:00"_s;
        QTest::newRow("sorted without separator") << u"18:00 9:00"_s << true << u"9:00,18:00"_s;
        QTest::newRow("반") << u"9시 반"_s << true << u"9:30"_s;
        QTest::newRow("시 분") << u"9시 30분"_s << true << u"9:30"_s;
        QTest::newRow("dot") << u"9.30"_s << true << u"9:30"_s;
        QTest::newRow("semicolon") << u"9;30"_s << true << u"9:30"_s;
        QTest::newRow("full-width colon") << u"9：30"_s << true << u"9:30"_s;
        QTest::newRow("one-digit minute") << u"7:5"_s << true << u"7:05"_s;
        QTest::newRow("midnight, 24-hour") << u"00:00, 23:59"_s << true << u"0:00,23:59"_s;
        QTest::newRow("12am") << u"12am"_s << true << u"0:00"_s;
        QTest::newRow("12pm") << u"12pm"_s << true << u"12:00"_s;
        QTest::newRow("오후 12시") << u"오후 12시"_s << true << u"12:00"_s;
        // 오전 12시 is hour 0, not 12, and 반 adds 30 minutes: 0:30. The 오후 12시 row above stays at 12
        // instead of having 12 added to it.
        QTest::newRow("오전 12시 반") << u"오전 12시 반"_s << true << u"0:30"_s;
        QTest::newRow("오후 3시") << u"오후 3시"_s << true << u"15:00"_s;
        QTest::newRow("upper-case PM") << u"3 PM"_s << true << u"15:00"_s;
        QTest::newRow("AM before") << u"AM 7:15"_s << true << u"7:15"_s;
        QTest::newRow("two Korean times") << u"9시 10시"_s << true << u"9:00,10:00"_s;
        QTest::newRow("two Korean times joined") << u"9시10시"_s << true << u"9:00,10:00"_s;
        QTest::newRow("duplicates") << u"9:00 / 9시"_s << true << u"9:00"_s;
        // Seven times in falling order, each pair split by a different character; sorting turns
        // them round.
        QTest::newRow("every separator") << u"18:00，13:00、9:00·7:05/6:00\n5:00\t4:00"_s << true
                                         << u"4:00,5:00,6:00,7:05,9:00,13:00,18:00"_s;
        QTest::newRow("ideographic space") << u"오후\u30003시"_s << true << u"15:00"_s;
        QTest::newRow("runs of mixed blanks")
            << u"오후 \u3000 3시 \t\n\u2028 9 : 05"_s << true << u"9:05,15:00"_s;
        // No text at all is a valid, empty list and not a failure; a text of nothing but
        // separators counts the same.
        QTest::newRow("empty") << QString() << true << QString();
        QTest::newRow("only separators") << u" , ,, "_s << true << QString();

        QTest::newRow("0am") << u"0am"_s << false << QString();
        QTest::newRow("13pm") << u"13pm"_s << false << QString();
        QTest::newRow("24:00") << u"24:00"_s << false << QString();
        QTest::newRow("9:60") << u"9:60"_s << false << QString();
        QTest::newRow("meridiem both sides") << u"오후 3시 pm"_s << false << QString();
        QTest::newRow("9시30: 30 is an hour") << u"9시30"_s << false << QString();
        QTest::newRow("word left over") << u"아침 9시"_s << false << QString();
        QTest::newRow("three digits") << u"900"_s << false << QString();
        // Too many digits for an int: refused without the number being read at all.
        QTest::newRow("minute of 30 digits")
            << u"9:00,11:00333333333333333333333333333333"_s << false << QString();
        QTest::newRow("seconds") << u"9:00:00"_s << false << QString();
        // A semicolon may stand between hour and minute, as in 9;30 above, but does not part two
        // times.
        QTest::newRow("other punctuation") << u"9:00; 18:00"_s << false << QString();
        // \d takes any Unicode digit, but only ASCII digits are numbers here.
        QTest::newRow("Arabic-Indic hour") << u"٩:٠٠"_s << false << QString();
        QTest::newRow("full-width hour") << u"９시"_s << false << QString();
        QTest::newRow("Arabic-Indic minute") << u"9:٣٠"_s << false << QString();
        QTest::newRow("Devanagari among valid") << u"9:00, १२:००"_s << false << QString();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, times);

        const auto parsed = TimeList::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        if (!parsed)
            return;
        QCOMPARE(TimeList::format(*parsed), times);
        QCOMPARE(TimeList::parse(times), parsed); // the stored form reads back the same
    }

    // Runs of blanks are shortened before matching; on any text that must change no result.
    void shortenedBlanksReadTheSame()
    {
        // Several kinds of blank, single and doubled, are mixed with parts of times, separators, a
        // non-ASCII digit and a stray letter, so that accepted and refused texts both turn up.
        const QStringList pieces = {
            u" "_s,      u"  "_s, u"\t"_s, u"\n"_s, u"\u3000"_s, u"\u2028"_s, u"\u180e"_s,
            u"\u00a0"_s, u"9"_s,  u"1"_s,  u"2"_s,  u"0"_s,      u"٣"_s,      u":"_s,
            u"."_s,      u"："_s, u"시"_s, u"분"_s, u"반"_s,     u"오전"_s,   u"오후"_s,
            u"am"_s,     u"PM"_s, u","_s,  u"/"_s,  u"x"_s};
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(20250301);
        for (int round = 0; round < 20000; ++round) {
            QString text;
            // bounded(14) gives 0 to 13 pieces, so the empty text is tried as well.
            for (int n = random.bounded(14); n > 0; --n)
                text += pieces[random.bounded(int(pieces.size()))];
            // Two optionals are equal when both are empty or both hold the same list, so agreeing
            // to refuse counts too.
            QVERIFY2(TimeList::parse(text) == TimeList::parseVerbatim(text), qPrintable(text));
        }
    }

    void format()
    {
        QCOMPARE(TimeList::format({}), QString());
        // Hours are written without a leading zero and minutes with two digits: {0, 5} becomes
        // 0:05.
        QCOMPARE(TimeList::format({{0, 5}, {9, 0}, {23, 59}}), u"0:05,9:00,23:59"_s);
    }

    void repair_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("repaired");

        QTest::newRow("valid text is normalised") << u"18:00, 오전 9시"_s << u"9:00,18:00"_s;
        QTest::newRow("bad piece dropped") << u"9:00,25:00,18시"_s << u"9:00,18:00"_s;
        // The empty piece and the word go, and the two spellings of nine o'clock that remain
        // become one entry.
        QTest::newRow("word piece dropped") << u"9:00,,아침,9시"_s << u"9:00"_s;
        // With no piece left, a list of three default times takes the place of the text, whereas
        // the empty text below stays empty.
        QTest::newRow("nothing usable") << u"아무거나"_s << u"9:00,13:00,18:00"_s;
        QTest::newRow("only bad times") << u"25:00,9:60"_s << u"9:00,13:00,18:00"_s;
        QTest::newRow("empty stays empty") << QString() << QString();
    }

    void repair()
    {
        QFETCH(QString, text);
        QFETCH(QString, repaired);
        QCOMPARE(TimeList::repair(text), repaired);
    }
};

QTEST_GUILESS_MAIN(TestTimeList)
#include "tst_TimeList.moc"
