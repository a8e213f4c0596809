/*
 * Feeds strings holding terminal control sequences and invisible characters to TerminalText::strip
 * and compares what is left with the text a reader should see. Each row of strip_data names one
 * input and its expected output, and Qt Test runs strip once per row. Whole sequences go together
 * with their parameters, while lone control characters go by themselves and leave their neighbours
 * joined.
 */
#include "core/tools/TerminalText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Tool output reaches guides, onboarding details and the terminal of --test-connect: nothing in
// it may colour, move, overwrite, reorder or hide what is shown.
class TestTerminalText : public QObject {
    Q_OBJECT
private slots:
    void strip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Builds the character from its number, so that the text after it cannot be swallowed:
        // written as \x9B2J, the escape would take the 2 as a further hex digit.
        const auto c = [](char32_t point) { return QString::fromUcs4(&point, 1); };

        QTest::newRow("plain Korean, line feed and tab kept")
            << u"연결됨\n\t1. 단계"_s << u"연결됨\n\t1. 단계"_s;
        QTest::newRow("emoji and joiner sequence kept")
            << u"👩‍💻 완료 🙂"_s << u"👩‍💻 완료 🙂"_s;
        QTest::newRow("7-bit colour") << u"\x1b[1;31m오류\x1b[0m"_s << u"오류"_s;
        QTest::newRow("7-bit title, BEL ended") << u"\x1b]0;title\x07본문"_s << u"본문"_s;
        QTest::newRow("7-bit title, ESC backslash ended")
            << u"\x1b]8;;https://x\x1b\\링크\x1b]8;;\x1b\\"_s << u"링크"_s;
        QTest::newRow("charset selection") << u"\x1b(B끝"_s << u"끝"_s;
        QTest::newRow("8-bit CSI")
            << c(0x9B) + u"2J화면"_s + c(0x9B) + u"31m빨강"_s << u"화면빨강"_s;
        QTest::newRow("8-bit OSC ended by ST")
            << c(0x9D) + u"0;가짜 제목"_s + c(0x9C) + u"본문"_s << u"본문"_s;
        QTest::newRow("8-bit OSC ended by BEL") << c(0x9D) + u"52;c;aGk=\x07본문"_s << u"본문"_s;
        QTest::newRow("8-bit DCS") << c(0x90) + u"q#0;2;0;0;0"_s + c(0x9C) + u"끝"_s << u"끝"_s;
        QTest::newRow("other C1") << u"가"_s + c(0x85) + c(0x84) + u"나"_s << u"가나"_s;
        QTest::newRow("carriage return overwriting") << u"안전함\r위험함"_s << u"안전함위험함"_s;
        // Only the \r goes: a pair ends as a plain line feed, whereas the bare one above joins its
        // two words.
        QTest::newRow("CRLF line ends") << u"하나\r\n둘\r\n"_s << u"하나\n둘\n"_s;
        // The backspaces are dropped, not carried out, so abc is still there in front of xyz.
        QTest::newRow("backspaces") << u"abc\b\b\bxyz"_s << u"abcxyz"_s;
        QTest::newRow("other C0 and DEL")
            << u"a\x01\x02\x07\x0b\x0c\x7f"_s + QChar(0) + u"b"_s << u"ab"_s;
        QTest::newRow("direction override")
            << u"파일 "_s + c(0x202E) + u"txt.exe"_s + c(0x202C) << u"파일 txt.exe"_s;
        QTest::newRow("direction marks and isolates")
            << c(0x200E) + u"a"_s + c(0x200F) + c(0x2066) + u"b"_s + c(0x2069) << u"ab"_s;
        QTest::newRow("zero width space and byte order mark")
            << u"a"_s + c(0x200B) + c(0xFEFF) + u"b"_s << u"ab"_s;
        QTest::newRow("line and paragraph separators")
            << u"a"_s + c(0x2028) + u"b"_s + c(0x2029) << u"ab"_s;
        QTest::newRow("lone surrogate") << u"a"_s + QChar(0xD800) + u"b"_s << u"ab"_s;
        QTest::newRow("unfinished sequences at the end")
            << u"끝"_s + c(0x9B) + u"\x1b[\x1b"_s << u"끝"_s;
        // The second ESC ends the open title and begins a colour sequence of its own, so both go
        // and the word after the m stays.
        QTest::newRow("unended string swallows nothing after ESC")
            << u"\x1b]0;title\x1b[31m빨강"_s << u"빨강"_s;
    }

    void strip()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TerminalText::strip(text), shown);
    }
};

QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_TerminalText.moc"
