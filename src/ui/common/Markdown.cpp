#include "ui/common/Markdown.h"

#include "core/tools/TerminalText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextDocumentFragment>

#include <optional>

#include <md4c.h>

namespace Markdown {

namespace {

// Each line is parsed on its own, so a line can never join a block with its neighbours and
// the guide's line structure stays exactly as written. What could still open a block at the
// start of a single line is escaped with a backslash, which Markdown shows as the bare
// character: "# 제목", "- 항목", "1. 단계", "> 인용", "```", "---", "===".
QString neutraliseBlockStart(const QString& line)
{
    static const QRegularExpression fence(QStringLiteral("^(`{3,}|~{3,})"));
    if (const QRegularExpressionMatch m = fence.match(line); m.hasMatch()) {
        // Every fence character is escaped, or the rest of the run would pair up as code.
        QString escaped;
        for (const QChar c : m.captured(1))
            escaped += u'\\' + QString(c);
        return escaped + line.mid(m.capturedLength(1));
    }
    static const QRegularExpression ordered(QStringLiteral("^(\\d{1,9})([.)])(?=\\s|$)"));
    if (const QRegularExpressionMatch m = ordered.match(line); m.hasMatch())
        return m.captured(1) + u'\\' + line.mid(m.capturedLength(1));
    // Headings, quotes, bullets, rules and setext underlines all start with one of these.
    static const QRegularExpression marker(
        QStringLiteral("^(#{1,6}(?=\\s|$)|>|[-+*](?=\\s|$)|([-*_=])(\\s*\\2)+\\s*$)"));
    if (marker.match(line).hasMatch())
        return u'\\' + line;
    return line;
}

QString attributeText(const MD_ATTRIBUTE& attribute)
{
    QString out;
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const MD_OFFSET begin = attribute.substr_offsets[i];
        const MD_OFFSET end = attribute.substr_offsets[i + 1];
        const QString part = QString::fromUtf8(attribute.text + begin, qsizetype(end - begin));
        switch (attribute.substr_types[i]) {
        case MD_TEXT_NULLCHAR:
            out += QChar(0xFFFD);
            break;
        case MD_TEXT_ENTITY:
            // A link target with an entity is rare; keeping it literal can only make a link
            // fail to open, never open something else.
            out += part;
            break;
        default:
            out += part;
        }
    }
    return out;
}

// A character reference stands for the character it names only when that character may be
// shown: one that reorders, hides or overwrites text (a direction override, an escape, a
// backspace, a carriage return, NUL, a line break inside a line) would undo the cleaning of
// the tool's answer, so such a reference stays as typed.
QString decodeEntity(const QString& entity)
{
    QString decoded;
    if (entity.startsWith(u"&#")) {
        const bool hex = entity.size() > 2 && (entity[2] == u'x' || entity[2] == u'X');
        bool ok = false;
        const char32_t code =
            entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
        if (ok && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code))
            decoded = QString::fromUcs4(&code, 1);
    } else {
        // md4c passes only a well-formed name; Qt's reader knows the HTML names. An unknown
        // one comes back as typed.
        decoded = QTextDocumentFragment::fromHtml(entity).toRawText();
    }
    if (decoded.isEmpty() || decoded == entity || TerminalText::strip(decoded) != decoded ||
        decoded.contains(u'\n') || decoded.contains(u'\t'))
        return entity;
    return decoded;
}

// Whether a link's visible text already says where it goes.
bool namesItsTarget(const QString& text, const QUrl& url)
{
    const QString shown = text.trimmed();
    return shown == url.toString() || shown == url.toDisplayString() ||
           shown.compare(url.host(QUrl::FullyEncoded), Qt::CaseInsensitive) == 0 ||
           shown.compare(url.host(), Qt::CaseInsensitive) == 0;
}

struct Renderer {
    QString html;
    // The closing tag of each open span, innermost last; empty for a link left as text. md4c can
    // leave a span open (an emphasis whose closer sat in a link target), so what is still open
    // is closed at the end of the line instead of styling the rest of the guide.
    QStringList closers;
    int images = 0; // inside an image only its description is shown, as text
    // The open link and what it shows so far: a text that does not name the target gets the
    // target's host beside it, so a link cannot show one address and open another.
    std::optional<QUrl> link;
    QString linkText;
    QString linkStyle; // the attribute that colours links, or nothing

    void open(const QString& tag, const QString& closer)
    {
        html += tag;
        closers.append(closer);
    }
    void closeOne()
    {
        const QString closer = closers.takeLast();
        html += closer;
        if (closer == u"</a>" && link) {
            if (!namesItsTarget(linkText, *link))
                html += QStringLiteral(" (%1)").arg(link->host(QUrl::FullyEncoded).toHtmlEscaped());
            link.reset();
            linkText.clear();
        }
    }
    void append(const QString& escapedText, const QString& plain)
    {
        html += escapedText;
        if (link)
            linkText += plain;
    }
};

int enterSpan(MD_SPANTYPE type, void* detail, void* userdata)
{
    auto* r = static_cast<Renderer*>(userdata);
    if (r->images > 0 && type != MD_SPAN_IMG)
        return 0;
    switch (type) {
    case MD_SPAN_EM:
        r->open(QStringLiteral("<i>"), QStringLiteral("</i>"));
        break;
    case MD_SPAN_STRONG:
        r->open(QStringLiteral("<b>"), QStringLiteral("</b>"));
        break;
    case MD_SPAN_DEL:
        r->open(QStringLiteral("<s>"), QStringLiteral("</s>"));
        break;
    case MD_SPAN_CODE:
        r->open(QStringLiteral("<code>"), QStringLiteral("</code>"));
        break;
    case MD_SPAN_A: {
        const QUrl url(attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href),
                       QUrl::StrictMode);
        if (isOpenable(url)) {
            r->open(QStringLiteral("<a href=\"%1\"%2>")
                        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), r->linkStyle),
                    QStringLiteral("</a>"));
            r->link = url;
            r->linkText.clear();
        } else
            r->open(QString(), QString());
        break;
    }
    case MD_SPAN_IMG:
        ++r->images;
        break;
    default:
        break;
    }
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void*, void* userdata)
{
    auto* r = static_cast<Renderer*>(userdata);
    if (type == MD_SPAN_IMG) {
        --r->images;
        return 0;
    }
    if (r->images > 0)
        return 0;
    switch (type) {
    case MD_SPAN_EM:
    case MD_SPAN_STRONG:
    case MD_SPAN_DEL:
    case MD_SPAN_CODE:
    case MD_SPAN_A:
        if (!r->closers.isEmpty())
            r->closeOne();
        break;
    default:
        break;
    }
    return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR* chars, MD_SIZE size, void* userdata)
{
    auto* r = static_cast<Renderer*>(userdata);
    switch (type) {
    case MD_TEXT_NULLCHAR:
        r->append(QString(QChar(0xFFFD)), QString(QChar(0xFFFD)));
        break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        r->append(QStringLiteral("<br>"), QStringLiteral("\n"));
        break;
    case MD_TEXT_ENTITY: {
        const QString shown = decodeEntity(QString::fromUtf8(chars, qsizetype(size)));
        r->append(shown.toHtmlEscaped(), shown);
        break;
    }
    default: {
        const QString plain = QString::fromUtf8(chars, qsizetype(size));
        r->append(plain.toHtmlEscaped(), plain);
    }
    }
    return 0;
}

int block(MD_BLOCKTYPE, void*, void*)
{
    return 0;
}

// One line, already without its leading blanks, as rich text; nothing when md4c gives up.
std::optional<QString> renderLine(const QString& line, const QString& linkStyle)
{
    const QByteArray source = neutraliseBlockStart(line).toUtf8();
    MD_PARSER parser{};
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH | MD_FLAG_NOINDENTEDCODEBLOCKS;
    parser.enter_block = block;
    parser.leave_block = block;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = text;
    Renderer renderer;
    renderer.linkStyle = linkStyle;
    if (md_parse(source.constData(), MD_SIZE(source.size()), &parser, &renderer) != 0)
        return std::nullopt;
    while (!renderer.closers.isEmpty())
        renderer.closeOne();
    return renderer.html;
}

QString preformatted(const QString& body)
{
    return QStringLiteral("<div style=\"white-space:pre-wrap\">") + body + QStringLiteral("</div>");
}

} // namespace

bool isOpenable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A user part ("https://bank.example@evil.example/") only serves to disguise the host.
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
           (scheme == u"http" || scheme == u"https");
}

QString toHtml(const QString& text, const QColor& link)
{
    const QString linkStyle =
        link.isValid() ? QStringLiteral(" style=\"color:%1\"").arg(link.name()) : QString();
    QStringList lines;
    const QStringList source =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& line : source) {
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        // md4c drops a paragraph's leading and trailing blanks; they are kept as typed.
        qsizetype end = line.size();
        while (end > indent && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
            --end;
        const std::optional<QString> body = renderLine(line.mid(indent, end - indent), linkStyle);
        if (!body)
            return preformatted(text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        lines.append(line.left(indent).toHtmlEscaped() + *body + line.mid(end).toHtmlEscaped());
    }
    return preformatted(lines.join(QStringLiteral("<br>")));
}

} // namespace Markdown
