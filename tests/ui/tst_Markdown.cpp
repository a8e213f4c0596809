/*
 * Feeds short Markdown guides, mostly Korean text, through Markdown::toHtml and compares both the
 * produced HTML and the text a QTextDocument shows for it. Checking both sides matters because a
 * tag can be missing while the text is right, or the text can be wrong although the tag is there.
 * Tests with many cases take them from a function of the same name ending in _data, whose columns
 * they fetch by name. Markdown::isOpenable is checked separately, on plain URLs.
 */
#include "ui/common/Markdown.h"

#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// What a reader sees: the rendered text with the line breaks the document keeps.
QString visible(const QString& guide)
{
    // The HTML is parsed by Qt's own rich text engine, so entities are decoded and tags vanish as
    // they would on screen. Line separators and no-break spaces are then mapped to '\n' and ' ',
    // which lets the expected strings in the tables be written with ordinary characters.
    QTextDocument doc;
    doc.setHtml(Markdown::toHtml(guide));
    return doc.toPlainText().replace(QChar::LineSeparator, u'\n').replace(QChar::Nbsp, u' ');
}

} // namespace

class TestMarkdown : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data once and then runs the slot without the suffix once for
    // each row. The two names must stay in step, or QFETCH finds no data.
    void inlineStyles_data();
    void inlineStyles();
    void blockSyntaxStaysAsTyped_data();
    void blockSyntaxStaysAsTyped();
    void htmlIsNeverInterpreted();
    void onlyWebLinksAreLinks_data();
    void onlyWebLinksAreLinks();
    void linksShowWhereTheyGo_data();
    void linksShowWhereTheyGo();
    void characterReferencesBringBackNoControl_data();
    void characterReferencesBringBackNoControl();
    void openable_data();
    void openable();
};

void TestMarkdown::inlineStyles_data()
{
    QTest::addColumn<QString>("guide");
    // This is a fragment to be found somewhere in the output, not the whole output, so a row does
    // not depend on what toHtml puts around it.
    QTest::addColumn<QString>("html");  // the markup around the styled word
    QTest::addColumn<QString>("shown"); // what the reader sees
    QTest::newRow("strong") << u"먼저 **전화번호**를 찾기"_s << u"<b>전화번호</b>"_s
                            << u"먼저 전화번호를 찾기"_s;
    QTest::newRow("emphasis") << u"*천천히* 하기"_s << u"<i>천천히</i>"_s << u"천천히 하기"_s;
    QTest::newRow("strikethrough") << u"~~취소~~ 완료"_s << u"<s>취소</s>"_s << u"취소 완료"_s;
    QTest::newRow("inline code") << u"`ls -la` 실행"_s << u"<code>ls -la</code>"_s
                                 << u"ls -la 실행"_s;
    // The ampersand between the query parameters has to come out as &amp; inside the href
    // attribute, while the reader sees only the label and the host in brackets.
    QTest::newRow("web link") << u"[안내](https://example.com/a?b=1&c=2)"_s
                              << u"<a href=\"https://example.com/a?b=1&amp;c=2\">안내</a>"_s
                              << u"안내 (example.com)"_s;
    // md4c opens the emphasis but never closes it; it must not reach the next line.
    QTest::newRow("emphasis whose closer is in a link target")
        << u"*기울임 [링크](x*)\n다음 줄"_s << u"<i>기울임 링크</i><br>다음 줄"_s
        << u"기울임 링크\n다음 줄"_s;
}

void TestMarkdown::inlineStyles()
{
    QFETCH(QString, guide);
    QFETCH(QString, html);
    QFETCH(QString, shown);
    // The second argument prints the whole HTML on failure, since a failed contains() alone would
    // not tell what was produced instead.
    QVERIFY2(Markdown::toHtml(guide).contains(html), qPrintable(Markdown::toHtml(guide)));
    QCOMPARE(visible(guide), shown);
}

void TestMarkdown::blockSyntaxStaysAsTyped_data()
{
    QTest::addColumn<QString>("guide");
    QTest::addColumn<QString>("shown");
    QTest::newRow("heading") << u"# 준비물"_s << u"# 준비물"_s;
    // Inline styles still work on a line whose block marker is kept: the three # signs stay, but
    // the asterisks around the word are consumed.
    QTest::newRow("deep heading, bold inside") << u"### **중요**"_s << u"### 중요"_s;
    QTest::newRow("bullets") << u"- 하나\n* 둘\n+ 셋"_s << u"- 하나\n* 둘\n+ 셋"_s;
    QTest::newRow("numbered steps") << u"1. 열기\n2) 닫기"_s << u"1. 열기\n2) 닫기"_s;
    QTest::newRow("quote") << u"> 인용"_s << u"> 인용"_s;
    QTest::newRow("fence keeps its backticks")
        << u"```sh\necho 1\n```"_s << u"```sh\necho 1\n```"_s;
    QTest::newRow("tilde fence") << u"~~~\n코드\n~~~"_s << u"~~~\n코드\n~~~"_s;
    QTest::newRow("rule and setext underline")
        << u"제목\n===\n---\n***"_s << u"제목\n===\n---\n***"_s;
    QTest::newRow("indented line") << u"    들여쓴 줄"_s << u"    들여쓴 줄"_s;
    QTest::newRow("table") << u"| a | b |\n|---|---|"_s << u"| a | b |\n|---|---|"_s;
    QTest::newRow("line break kept") << u"첫 줄\n둘째 줄"_s << u"첫 줄\n둘째 줄"_s;
    QTest::newRow("empty lines kept") << u"위\n\n\n아래"_s << u"위\n\n\n아래"_s;
    QTest::newRow("runs of blanks kept") << u"가   나  다 "_s << u"가   나  다 "_s;
    QTest::newRow("windows line ends") << u"가\r\n나"_s << u"가\n나"_s;
    // The guide holds \*별\* once C++ has read the literal. The backslashes disappear and the
    // asterisks stay as characters instead of starting emphasis.
    QTest::newRow("backslash stays an escape") << u"\\*별\\*"_s << u"*별*"_s;
}

void TestMarkdown::blockSyntaxStaysAsTyped()
{
    QFETCH(QString, guide);
    QFETCH(QString, shown);
    // The text alone cannot prove that no block was made, so the tags are searched for below. They
    // are prefixes: "<h" matches <h1> to <h6>, and it would match <html> or <head> too, so toHtml
    // has to return a bare fragment.
    QCOMPARE(visible(guide), shown);
    const QString html = Markdown::toHtml(guide);
    for (const QString& tag : {u"<h"_s, u"<li"_s, u"<ul"_s, u"<ol"_s, u"<blockquote"_s, u"<pre"_s,
                               u"<hr"_s, u"<table"_s})
        QVERIFY2(!html.contains(tag), qPrintable(html));
}

void TestMarkdown::htmlIsNeverInterpreted()
{
    const QString guide =
        u"<b>굵게</b> <img src=\"file:///etc/passwd\"> <script>alert(1)</script>\n"
        "<div>블록</div>\n&lt;그대로&gt; &amp; &copy;\n![그림](https://example.com/x.png)"_s;
    // The guide uses no Markdown emphasis, so a <b> in the output could come only from the typed
    // tag. The image syntax must not give an <img> either; just its alternative text is left.
    const QString html = Markdown::toHtml(guide);
    for (const QString& tag : {u"<b>"_s, u"<img"_s, u"<script"_s, u"<div>"_s})
        QVERIFY2(!html.contains(tag), qPrintable(html));
    // Typed tags appear letter for letter, while references are decoded exactly once: &lt;그대로&gt;
    // reads as <그대로> and does not turn into a tag.
    QCOMPARE(visible(guide),
             u"<b>굵게</b> <img src=\"file:///etc/passwd\"> <script>alert(1)</script>\n"
             "<div>블록</div>\n<그대로> & ©\n그림"_s);
}

void TestMarkdown::onlyWebLinksAreLinks_data()
{
    QTest::addColumn<QString>("guide");
    // False asks for no anchor at all in the output. The label must still be readable, without the
    // host hint that a web link gets.
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("https") << u"[열기](https://example.com)"_s << true << u"열기 (example.com)"_s;
    QTest::newRow("http autolink")
        << u"<http://example.com/a>"_s << true << u"http://example.com/a"_s;
    QTest::newRow("ramong") << u"[연결](ramong://connect?provider=claude&path=/tmp/x)"_s << false
                            << u"연결"_s;
    QTest::newRow("ruk") << u"[연결](ruk://connect?provider=codex)"_s << false << u"연결"_s;
    QTest::newRow("file") << u"[파일](file:///etc/passwd)"_s << false << u"파일"_s;
    QTest::newRow("javascript") << u"[누르기](javascript:alert(1))"_s << false << u"누르기"_s;
    QTest::newRow("javascript autolink")
        << u"<javascript:alert(1)>"_s << false << u"javascript:alert(1)"_s;
    QTest::newRow("data") << u"[데이터](data:text/html,<b>x</b>)"_s << false << u"데이터"_s;
    QTest::newRow("mailto") << u"[메일](mailto:a@example.com)"_s << false << u"메일"_s;
    QTest::newRow("relative") << u"[상대](/etc/passwd)"_s << false << u"상대"_s;
    // Not a valid address, so no link at all, and the quote never reaches an attribute.
    QTest::newRow("quote in the address")
        << u"[따옴표](https://example.com/\"onclick=\"x)"_s << false << u"따옴표"_s;
}

void TestMarkdown::onlyWebLinksAreLinks()
{
    QFETCH(QString, guide);
    QFETCH(bool, linked);
    QFETCH(QString, shown);
    const QString html = Markdown::toHtml(guide);
    // Comparing with the column checks both directions, so a web link that stops being a link
    // fails just like another scheme that becomes one.
    QCOMPARE(html.contains(u"<a "_s), linked);
    QVERIFY2(!html.contains(u"\"onclick"_s), qPrintable(html));
    QCOMPARE(visible(guide), shown);
}

void TestMarkdown::linksShowWhereTheyGo_data()
{
    QTest::addColumn<QString>("guide");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an address that is not the target")
        << u"[https://bank.example/login](https://evil.example/phish) 에서 로그인"_s
        << u"https://bank.example/login (evil.example) 에서 로그인"_s;
    QTest::newRow("styled text") << u"[**은행** 열기](https://evil.example/)"_s
                                 << u"은행 열기 (evil.example)"_s;
    QTest::newRow("the target itself")
        << u"[https://example.com/a](https://example.com/a)"_s << u"https://example.com/a"_s;
    // An autolink's text is its own target, so a hint would only repeat it. The same holds for a
    // label equal to the full address or, in the next row, to the bare host.
    QTest::newRow("autolink") << u"<https://example.com/a>"_s << u"https://example.com/a"_s;
    QTest::newRow("the host") << u"[example.com](https://example.com/a)"_s << u"example.com"_s;
    // The host as the address bar would show it, not letters that only look alike.
    QTest::newRow("look-alike host")
        << u"[은행](https://bаnk.example/)"_s << u"은행 (xn--bnk-6cd.example)"_s;
    QTest::newRow("two links, one hint each")
        << u"[가](https://a.example) [나](https://b.example)"_s
        << u"가 (a.example) 나 (b.example)"_s;
}

void TestMarkdown::linksShowWhereTheyGo()
{
    QFETCH(QString, guide);
    QFETCH(QString, shown);
    // Without this a row whose label needs no hint would also pass if the link had been dropped,
    // because the visible text would be the same.
    QVERIFY(Markdown::toHtml(guide).contains(u"<a "_s));
    QCOMPARE(visible(guide), shown);
}

void TestMarkdown::characterReferencesBringBackNoControl_data()
{
    QTest::addColumn<QString>("guide");
    // For the rows of the loop below this column equals the guide, so the reference stays visible
    // as typed. They include a lone surrogate (D800) and a number past Unicode's last code point,
    // 10FFFF, neither of which is a character.
    QTest::addColumn<QString>("shown");
    // What would reorder, overwrite or hide text stays as typed.
    for (const QString& reference :
         {u"&#x202E;"_s, u"&#x1b;"_s, u"&#x1B;"_s, u"&#8;"_s, u"&#13;"_s, u"&#0;"_s, u"&#10;"_s,
          u"&#9;"_s, u"&#x2028;"_s, u"&#xD800;"_s, u"&#x110000;"_s, u"&#x9B;"_s, u"&rlm;"_s,
          u"&lrm;"_s, u"&shy;"_s})
        QTest::newRow(qPrintable(reference))
            << u"txt"_s + reference + u"exe.txt"_s << u"txt"_s + reference + u"exe.txt"_s;
    QTest::newRow("letter") << u"&#65;&#xAC00;"_s << u"A가"_s;
    QTest::newRow("named") << u"&copy; &amp; &lt;b&gt;"_s << u"© & <b>"_s;
    // The zero-width joiner is a format character too, but it is allowed because it fuses the two
    // emoji into one. The test function exempts U+200D for this row.
    QTest::newRow("joiner shapes emoji") << u"👩&zwj;💻"_s << u"👩\u200D💻"_s;
    QTest::newRow("unknown name") << u"&nosuchname;"_s << u"&nosuchname;"_s;
    QTest::newRow("in a link's text")
        << u"[&#x202E;lmth.exe](https://example.com/)"_s << u"&#x202E;lmth.exe (example.com)"_s;
}

void TestMarkdown::characterReferencesBringBackNoControl()
{
    QFETCH(QString, guide);
    QFETCH(QString, shown);
    QCOMPARE(visible(guide), shown);
    // toRawText is used here because toPlainText replaces some special characters. The loop looks
    // at UTF-16 units: the halves of an emoji count as surrogates and line or paragraph separators
    // as separators, so neither trips the check for control and format characters.
    QTextDocument doc;
    doc.setHtml(Markdown::toHtml(guide));
    for (const QChar c : doc.toRawText())
        QVERIFY2(c.category() != QChar::Other_Control &&
                     (c.category() != QChar::Other_Format || c == QChar(0x200D)),
                 qPrintable(QString::number(c.unicode(), 16)));
}

void TestMarkdown::openable_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("openable");
    QTest::newRow("https") << u"https://chatgpt.com/?q=1"_s << true;
    // QUrl lowercases the scheme when it parses, so HTTP and http are the same to the check.
    QTest::newRow("http upper case") << u"HTTP://example.com"_s << true;
    QTest::newRow("no host") << u"https:///x"_s << false;
    QTest::newRow("user") << u"https://user@example.com/"_s << false;
    // Everything before the @ is user information: bank.example is the user name, pw the password,
    // and the host is evil.example. A URL with a user part is refused even without a password, as
    // the row above shows.
    QTest::newRow("user and password") << u"https://bank.example:pw@evil.example/"_s << false;
    QTest::newRow("ramong") << u"ramong://connect"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestMarkdown::openable()
{
    QFETCH(QString, url);
    QFETCH(bool, openable);
    QCOMPARE(Markdown::isOpenable(QUrl(url)), openable);
}

QTEST_MAIN(TestMarkdown)
#include "tst_Markdown.moc"
