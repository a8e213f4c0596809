/*
 * Checks ShortText from data tables: cut must bring a text down to a limit counted in UTF-16
 * units, and firstLine must return what stands before the first line break. The cut rows are
 * mostly about where a cut may fall, because one visible character can take several units.
 */
#include "core/tools/ShortText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestShortText : public QObject {
    Q_OBJECT
private slots:
    void cut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shorter") << u"우유 사기"_s << 10 << u"우유 사기"_s;
        QTest::newRow("exactly the limit") << u"우유 사기"_s << 5 << u"우유 사기"_s;
        // The ellipsis counts toward the limit: six units with a limit of 5 keep four and add one.
        QTest::newRow("one over") << u"우유 사기!"_s << 5 << u"우유 사…"_s;
        QTest::newRow("empty") << QString() << 0 << QString();
        // The cut would fall inside each of these; it moves back to before the whole character.
        QTest::newRow("emoji pair") << u"ab🙂cd"_s << 4 << u"ab…"_s;
        QTest::newRow("letter and its mark") << u"abe\u0301cd"_s << 4 << u"ab…"_s;
        QTest::newRow("Hangul in jamo") << u"a\u1112\u1161\u11abbc"_s << 4 << u"a…"_s;
        QTest::newRow("joined emoji sequence") << u"a👩‍💻bcdefg"_s << 5 << u"a…"_s;
        QTest::newRow("flag") << u"a🇰🇷bcdef"_s << 5 << u"a…"_s;
        QTest::newRow("emoji pair among Indic letters") << u"कख🙂गघ"_s << 4 << u"कख…"_s;
        QTest::newRow("emoji pair among Thai letters") << u"กข🙂คง"_s << 4 << u"กข…"_s;
        // Here the cut falls right behind the pair, so nothing moves back: one unit, the pair's
        // two and the ellipsis make exactly 4.
        QTest::newRow("after a whole pair") << u"a🙂bcd"_s << 4 << u"a🙂…"_s;
    }

    void cut()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        const QString result = ShortText::cut(text, limit);
        QCOMPARE(result, shown);
        QVERIFY(result.size() <= qMax<qsizetype>(limit, text.size() <= limit ? text.size() : 0));
    }

    void firstLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("one line") << u"연결됨"_s << u"연결됨"_s;
        QTest::newRow("more lines") << u"연결됨\n설명\n또"_s << u"연결됨"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void firstLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(ShortText::firstLine(text), line);
    }
};

// Cutting strings needs no application object or event loop.
QTEST_APPLESS_MAIN(TestShortText)
#include "tst_ShortText.moc"
