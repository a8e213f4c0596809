// Any guide text: the rich text holds only our own tags, properly nested, keeps the guide's
// lines, and its only links are openable web ones, both as written and as Qt's rich-text
// reader understands them.
#include "FuzzCheck.h"
#include "ui/common/Markdown.h"

#include <QGuiApplication>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

QString unescapeAttribute(QString value)
{
    return value.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Walks every tag of the markup: each one must be ours, closed in order.
void checkTags(const QString& html)
{
    const QString open = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    const QString close = QStringLiteral("</div>");
    check(html.startsWith(open) && html.endsWith(close), html);
    const QString body = html.mid(open.size(), html.size() - open.size() - close.size());
    static const QStringList spans = {QStringLiteral("i"), QStringLiteral("b"), QStringLiteral("s"),
                                      QStringLiteral("code")};
    QStringList stack;
    qsizetype i = 0;
    while ((i = body.indexOf(u'<', i)) >= 0) {
        const qsizetype end = body.indexOf(u'>', i);
        check(end > i, html);
        const QString tag = body.mid(i + 1, end - i - 1);
        i = end + 1;
        if (tag == u"br")
            continue;
        if (spans.contains(tag)) {
            stack.append(tag);
            continue;
        }
        if (tag.startsWith(u'/')) {
            check(!stack.isEmpty() && stack.takeLast() == tag.mid(1), html);
            continue;
        }
        const QString prefix = QStringLiteral("a href=\"");
        check(tag.startsWith(prefix) && tag.endsWith(u'"'), html);
        const QString href = tag.mid(prefix.size(), tag.size() - prefix.size() - 1);
        check(!href.contains(u'"') && !href.contains(u'<'), html);
        const QUrl url(unescapeAttribute(href), QUrl::StrictMode);
        const QString scheme = url.scheme();
        check(Markdown::isOpenable(url) && (scheme == u"http" || scheme == u"https"), html);
        stack.append(QStringLiteral("a"));
    }
    check(stack.isEmpty(), html);
    // Every ">" belongs to one of our tags; any other one was escaped.
    check(body.count(u'>') == html.count(u'<') - 2, html);
}

// What the label will actually link: no anchor other than an openable web link, and no image.
void checkDocument(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            check(!format.isImageFormat(), html);
            if (format.isAnchor() || !format.anchorHref().isEmpty())
                check(Markdown::isOpenable(QUrl(format.anchorHref())), html);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The document needs fonts, hence a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString html = Markdown::toHtml(text);
    checkTags(html);
    // Each line stays one line (md4c would also end a line at a lone carriage return, which
    // cleaned tool output never holds).
    const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!lines.contains(u'\r'))
        check(html.count(QStringLiteral("<br>")) == lines.count(u'\n'), html);
    // Qt's rich-text reader is slow on long input; the tag walk above covers any length.
    if (size <= 2048)
        checkDocument(html);
    return 0;
}
