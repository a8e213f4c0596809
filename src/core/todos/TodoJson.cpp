#include "core/todos/TodoJson.h"

#include "core/todos/IsoDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <simdjson.h>

#include <array>

namespace TodoJson {

static_assert(readPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace {

// The tolerant reading of one to-do object, written once for every JSON reader. A reader
// supplies `fields` with text(), id(), createdAt(), done(), doneAt(), remindAt(), guide() and
// guideState(), each giving nothing for a missing key or a value of the wrong type.
template <typename Fields> std::optional<Todo> decodeTodoFields(const Fields& fields)
{
    std::optional<QString> text = fields.text();
    if (!text)
        return std::nullopt;
    Todo todo;
    todo.text = std::move(*text);
    // A missing id gets a fresh one, so such a to-do changes id until it is written back.
    const std::optional<QUuid> id = fields.id();
    todo.id = id ? *id : QUuid::createUuid();
    const std::optional<QDateTime> createdAt = fields.createdAt();
    todo.createdAt = createdAt ? *createdAt : QDateTime::currentDateTimeUtc();
    todo.done = fields.done().value_or(false);
    todo.doneAt = fields.doneAt();
    if (!todo.done)
        todo.remindAt = fields.remindAt();
    todo.guide = fields.guide();
    const std::optional<GuideState> state = fields.guideState();
    todo.guideState = state ? *state : (todo.guide ? GuideState::ready : GuideState::none);
    return todo;
}

// One to-do object as Qt's parser gives it; a wrong type counts as a missing key.
class JsonFields {
public:
    explicit JsonFields(const QJsonObject& object)
        : m_object(object)
    {
    }

    std::optional<QString> text() const { return string(u"text"); }
    std::optional<QUuid> id() const
    {
        // Latin-1 keeps one byte per UTF-16 unit and turns any other character into '?', so the
        // id parser's own length and digit checks decide.
        const auto text = string(u"id");
        return text ? TodoJson::parseId(text->toLatin1().toStdString()) : std::nullopt;
    }
    std::optional<QDateTime> createdAt() const { return date(u"createdAt"); }
    std::optional<bool> done() const
    {
        const QJsonValue value = m_object.value(u"done");
        return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
    }
    std::optional<QDateTime> doneAt() const { return date(u"doneAt"); }
    std::optional<QDateTime> remindAt() const { return date(u"remindAt"); }
    std::optional<QString> guide() const { return string(u"guide"); }
    std::optional<GuideState> guideState() const
    {
        const auto text = string(u"guideState");
        return text ? guideStateFromString(*text) : std::nullopt;
    }

private:
    std::optional<QString> string(QStringView key) const
    {
        const QJsonValue value = m_object.value(key);
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    }
    std::optional<QDateTime> date(QStringView key) const
    {
        const auto text = string(key);
        return text ? IsoDate::parse(QStringView(*text)) : std::nullopt;
    }

    const QJsonObject& m_object;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr char upperHex[] = "0123456789ABCDEF";
constexpr char lowerHex[] = "0123456789abcdef";

// The escape of an ASCII character that JSON does not take as it is: a quote, a backslash
// or a control character, written the way QJsonDocument writes it.
char* writeAsciiEscape(char* out, char16_t u)
{
    *out++ = '\\';
    switch (u) {
    case u'"':
        *out++ = '"';
        break;
    case u'\\':
        *out++ = '\\';
        break;
    case 0x08:
        *out++ = 'b';
        break;
    case 0x0c:
        *out++ = 'f';
        break;
    case 0x0a:
        *out++ = 'n';
        break;
    case 0x0d:
        *out++ = 'r';
        break;
    case 0x09:
        *out++ = 't';
        break;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = lowerHex[u >> 4];
        *out++ = lowerHex[u & 0xf];
    }
    return out;
}

// The escaping of QJsonDocument: \" \\ \b \f \n \r \t, \u00XX for other controls, UTF-8 for
// the rest, and \uXXXX (lower-case) for a surrogate without its partner.
char* writeEscaped(char* out, QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\')
                *out++ = char(u);
            else
                out = writeAsciiEscape(out, u);
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            *out++ = char(0xf0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3f));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else {
            *out++ = '\\';
            *out++ = 'u';
            *out++ = lowerHex[u >> 12];
            *out++ = lowerHex[(u >> 8) & 0xf];
            *out++ = lowerHex[(u >> 4) & 0xf];
            *out++ = lowerHex[u & 0xf];
        }
    }
    return out;
}

char* writeRaw(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* writeStringMember(char* out, std::string_view keyPart, QStringView value)
{
    out = writeRaw(out, keyPart);
    out = writeEscaped(out, value);
    return writeRaw(out, "\",\n");
}

bool writeDateMember(char*& out, std::string_view keyPart, const QDateTime& date)
{
    out = writeRaw(out, keyPart);
    if (!IsoDate::write(out, date))
        return false;
    out = writeRaw(out + IsoDate::writtenLength, "\",\n");
    return true;
}

// Room for every key, date, id and the indentation, plus the longest escape of each UTF-16 unit.
qsizetype sizeBound(const Todo& todo)
{
    constexpr qsizetype fixed = 384; // about 290 with every optional key
    constexpr qsizetype perUnit = 6;
    return fixed + perUnit * (todo.text.size() + (todo.guide ? todo.guide->size() : 0));
}

// The indented form of one to-do object, keys in ascending order.
bool writeTodo(char*& out, const Todo& todo)
{
    out = writeRaw(out, "    {\n");
    if (!writeDateMember(out, "        \"createdAt\": \"", todo.createdAt))
        return false;
    out = writeRaw(out, todo.done ? "        \"done\": true,\n" : "        \"done\": false,\n");
    if (todo.doneAt && !writeDateMember(out, "        \"doneAt\": \"", *todo.doneAt))
        return false;
    if (todo.guide)
        out = writeStringMember(out, "        \"guide\": \"", *todo.guide);
    out = writeRaw(out, "        \"guideState\": \"");
    out = writeRaw(out, guideStateUtf8(todo.guideState));
    out = writeRaw(out, "\",\n        \"id\": \"");
    writeId(out, todo.id);
    out = writeRaw(out + idLength, "\",\n");
    if (todo.remindAt && !writeDateMember(out, "        \"remindAt\": \"", *todo.remindAt))
        return false;
    out = writeRaw(out, "        \"text\": \"");
    out = writeEscaped(out, todo.text);
    out = writeRaw(out, "\"\n    }");
    return true;
}

// One to-do object as simdjson sees it; a repeated key counts with its last value, as in Qt.
class FastFields {
public:
    explicit FastFields(simdjson::dom::object object)
    {
        for (const simdjson::dom::key_value_pair member : object) {
            const std::string_view key = member.key;
            if (key == "text")
                m_text = member.value;
            else if (key == "id")
                m_id = member.value;
            else if (key == "createdAt")
                m_createdAt = member.value;
            else if (key == "done")
                m_done = member.value;
            else if (key == "doneAt")
                m_doneAt = member.value;
            else if (key == "remindAt")
                m_remindAt = member.value;
            else if (key == "guide")
                m_guide = member.value;
            else if (key == "guideState")
                m_guideState = member.value;
        }
    }

    std::optional<QString> text() const { return qString(m_text); }
    std::optional<QUuid> id() const
    {
        const auto text = utf8(m_id);
        return text ? parseId(*text) : std::nullopt;
    }
    std::optional<QDateTime> createdAt() const { return date(m_createdAt); }
    std::optional<bool> done() const
    {
        bool value;
        if (!m_done || m_done->get_bool().get(value) != simdjson::SUCCESS)
            return std::nullopt;
        return value;
    }
    std::optional<QDateTime> doneAt() const { return date(m_doneAt); }
    std::optional<QDateTime> remindAt() const { return date(m_remindAt); }
    std::optional<QString> guide() const { return qString(m_guide); }
    std::optional<GuideState> guideState() const
    {
        const auto text = utf8(m_guideState);
        return text ? guideStateFromUtf8(*text) : std::nullopt;
    }

private:
    using Value = std::optional<simdjson::dom::element>;

    static std::optional<std::string_view> utf8(const Value& value)
    {
        std::string_view text;
        if (!value || value->get_string().get(text) != simdjson::SUCCESS)
            return std::nullopt;
        return text;
    }
    static std::optional<QString> qString(const Value& value)
    {
        const auto text = utf8(value);
        if (!text)
            return std::nullopt;
        // QString::fromUtf8 drops a leading byte order mark, which inside a string is the
        // user's character (U+FEFF) and must come back as written.
        if (text->starts_with("\xEF\xBB\xBF")) {
            QStringDecoder keepingMark(QStringDecoder::Utf8,
                                       QStringDecoder::Flag::ConvertInitialBom);
            return keepingMark(QByteArrayView(text->data(), qsizetype(text->size())));
        }
        return QString::fromUtf8(text->data(), qsizetype(text->size()));
    }
    static std::optional<QDateTime> date(const Value& value)
    {
        const auto text = utf8(value);
        return text ? IsoDate::parse(*text) : std::nullopt;
    }

    Value m_text, m_id, m_createdAt, m_done, m_doneAt, m_remindAt, m_guide, m_guideState;
};

QByteArrayView withoutByteOrderMark(const QByteArray& data)
{
    QByteArrayView view(data);
    return view.startsWith("\xEF\xBB\xBF") ? view.sliced(3) : view;
}

} // namespace

std::optional<QUuid> parseId(std::string_view text)
{
    if (text.size() != std::size_t(idLength))
        return std::nullopt;
    std::array<uchar, 16> bytes;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i++] != '-')
                return std::nullopt;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[n++] = uchar(high << 4 | low);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

void writeId(char* out, const QUuid& id)
{
    auto hex = [&out](quint64 value, int digits) {
        for (int i = digits - 1; i >= 0; --i)
            *out++ = upperHex[(value >> (4 * i)) & 0xf];
    };
    hex(id.data1, 8);
    *out++ = '-';
    hex(id.data2, 4);
    *out++ = '-';
    hex(id.data3, 4);
    *out++ = '-';
    hex(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        hex(id.data4[i], 2);
}

bool writeList(const QList<Todo>& todos, QByteArray& document)
{
    qsizetype bound = 4;
    for (const Todo& todo : todos)
        bound += sizeBound(todo) + 2;
    if (document.isDetached() && document.capacity() >= bound)
        document.resize(bound);
    else
        document = QByteArray(bound + bound / 4, Qt::Uninitialized); // room to grow
    char* out = document.data();
    out = writeRaw(out, "[\n");
    for (qsizetype i = 0; i < todos.size(); ++i) {
        if (!writeTodo(out, todos[i]))
            return false;
        out = writeRaw(out, i + 1 < todos.size() ? ",\n" : "\n");
    }
    out = writeRaw(out, "]\n");
    document.truncate(out - document.constData());
    return true;
}

std::optional<QByteArray> writeList(const QList<Todo>& todos)
{
    QByteArray document;
    if (!writeList(todos, document))
        return std::nullopt;
    return document;
}

std::optional<Elements> readListFast(const QByteArray& data)
{
    const QByteArrayView json = withoutByteOrderMark(data);
    if (json.isEmpty())
        return std::nullopt;
    // simdjson reads a little past the end; a buffer with that much spare room needs no copy.
    const bool padded = data.capacity() - data.size() >= readPadding;
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parser.parse(json.data(), std::size_t(json.size()), !padded).get(document) !=
        simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::array array;
    if (document.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    Elements elements;
    elements.reserve(qsizetype(array.size()));
    for (const simdjson::dom::element element : array) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            elements.append(std::nullopt);
        else
            elements.append(decodeTodoFields(FastFields(object)));
    }
    return elements;
}

std::optional<Elements> readListQt(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(withoutByteOrderMark(data).toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    Elements elements;
    elements.reserve(array.size());
    for (const QJsonValue& value : array)
        elements.append(decodeTodo(value));
    return elements;
}

std::optional<Elements> readList(const QByteArray& data)
{
    if (auto elements = readListFast(data))
        return elements;
    return readListQt(data);
}

} // namespace TodoJson

QJsonObject encodeTodo(const Todo& todo)
{
    QJsonObject object;
    object.insert(u"id", todo.id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(u"text", todo.text);
    object.insert(u"createdAt", IsoDate::format(todo.createdAt).value_or(QString()));
    object.insert(u"done", todo.done);
    if (todo.doneAt)
        object.insert(u"doneAt", IsoDate::format(*todo.doneAt).value_or(QString()));
    if (todo.remindAt)
        object.insert(u"remindAt", IsoDate::format(*todo.remindAt).value_or(QString()));
    if (todo.guide)
        object.insert(u"guide", *todo.guide);
    object.insert(u"guideState", guideStateString(todo.guideState));
    return object;
}

std::optional<Todo> decodeTodo(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return TodoJson::decodeTodoFields(TodoJson::JsonFields(object));
}

QByteArray encodeTodoList(const QList<Todo>& todos)
{
    return TodoJson::writeList(todos).value_or(QByteArray());
}
