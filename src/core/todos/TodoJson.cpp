#include "core/todos/TodoJson.h"

#include "core/todos/IsoDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>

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
    todo.repeat = fields.repeat();
    todo.unknown = fields.unknown();
    return todo;
}

// The keys this version reads; every other member of a to-do is kept as the file had it.
constexpr std::array<std::string_view, 9> knownKeys{
    "createdAt", "done", "doneAt", "guide", "guideState", "id", "remindAt", "repeat", "text"};

bool isKnownKey(std::string_view key)
{
    return std::find(knownKeys.begin(), knownKeys.end(), key) != knownKeys.end();
}

// Sorted by key with each key once, the last one winning as for the known keys.
void addUnknown(QList<UnknownMember>& members, UnknownMember member)
{
    const auto at =
        std::lower_bound(members.begin(), members.end(), member.key,
                         [](const UnknownMember& m, const QByteArray& key) { return m.key < key; });
    if (at != members.end() && at->key == member.key)
        *at = std::move(member);
    else
        members.insert(at, std::move(member));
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
    std::optional<QString> repeat() const { return string(u"repeat"); }
    std::optional<GuideState> guideState() const
    {
        const auto text = string(u"guideState");
        return text ? guideStateFromString(*text) : std::nullopt;
    }
    // Found afterwards in the source text (Source), which Qt's parser keeps none of.
    QList<UnknownMember> unknown() const { return {}; }
    bool hasUnknown() const
    {
        const QStringList keys = m_object.keys();
        return std::any_of(keys.begin(), keys.end(),
                           [](const QString& key) { return !isKnownKey(key.toStdString()); });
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
// the rest, and \uXXXX (lower-case) for a surrogate without its partner. The three-byte units
// (Hangul, most of CJK) are tested first: they are most of what the texts hold.
char* writeEscaped(char* out, QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u >= 0x800 && !QChar::isSurrogate(u)) {
            // The two continuation bytes from a table of the low twelve bits, and one four-byte
            // store: the buffer always has room past the text (sizeBound), and the fourth byte
            // is written over next.
            static constexpr auto tails = [] {
                std::array<quint16, 4096> table{};
                for (unsigned i = 0; i < 4096; ++i)
                    table[i] = quint16((0x80 | i >> 6) | (0x80 | (i & 0x3f)) << 8);
                return table;
            }();
            const quint32 bytes = (0xe0u | u >> 12) | quint32(tails[u & 0xfff]) << 8;
            const quint32 little = qToLittleEndian(bytes);
            std::memcpy(out, &little, 4);
            out += 3;
        } else if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\')
                *out++ = char(u);
            else
                out = writeAsciiEscape(out, u);
        } else if (u < 0x800) {
            out[0] = char(0xc0 | (u >> 6));
            out[1] = char(0x80 | (u & 0x3f));
            out += 2;
        } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            out[0] = char(0xf0 | (c >> 18));
            out[1] = char(0x80 | ((c >> 12) & 0x3f));
            out[2] = char(0x80 | ((c >> 6) & 0x3f));
            out[3] = char(0x80 | (c & 0x3f));
            out += 4;
        } else {
            out[0] = '\\';
            out[1] = 'u';
            out[2] = lowerHex[u >> 12];
            out[3] = lowerHex[(u >> 8) & 0xf];
            out[4] = lowerHex[(u >> 4) & 0xf];
            out[5] = lowerHex[u & 0xf];
            out += 6;
        }
    }
    return out;
}

char* writeRaw(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// A literal's length is known here, so the copy compiles to a few stores.
template <std::size_t N> char* writeLiteral(char* out, const char (&text)[N])
{
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// Where an object's members begin: the indentation, a comma after the first, the key.
class KeyStart {
public:
    explicit KeyStart(char*& out)
        : m_out(out)
    {
    }

    template <std::size_t N> void write(const char (&key)[N])
    {
        m_out =
            m_first ? writeLiteral(m_out, "\n        \"") : writeLiteral(m_out, ",\n        \"");
        m_first = false;
        m_out = writeLiteral(writeLiteral(m_out, key), "\": ");
    }
    void write(std::string_view key)
    {
        m_out =
            m_first ? writeLiteral(m_out, "\n        \"") : writeLiteral(m_out, ",\n        \"");
        m_first = false;
        m_out = writeLiteral(writeRaw(m_out, key), "\": ");
    }

private:
    char*& m_out;
    bool m_first = true;
};

// The members of an object without unknown ones: the known keys in the order they are started.
class KnownMembers {
public:
    explicit KnownMembers(char*& out)
        : m_keys(out)
    {
    }

    template <std::size_t N> void start(const char (&key)[N]) { m_keys.write(key); }
    void finish() {}

private:
    KeyStart m_keys;
};

// The members of one indented object in ascending key order: each known member is started
// with start(), and the unknown ones that sort before it are written first.
class Members {
public:
    Members(char*& out, const QList<UnknownMember>& unknown)
        : m_out(out)
        , m_keys(out)
        , m_unknown(unknown)
    {
    }

    template <std::size_t N> void start(const char (&key)[N])
    {
        writeUnknownBefore(std::string_view(key, N - 1));
        m_keys.write(key);
    }
    void finish() { writeUnknownBefore({}); }

private:
    // Empty: all that are left.
    void writeUnknownBefore(std::string_view key)
    {
        for (; m_next < m_unknown.size(); ++m_next) {
            const UnknownMember& member = m_unknown[m_next];
            const std::string_view name(member.key.constData(), std::size_t(member.key.size()));
            if (!key.empty() && name >= key)
                return;
            m_keys.write(name);
            m_out = writeRaw(m_out, std::string_view(member.value.constData(),
                                                     std::size_t(member.value.size())));
        }
    }

    char*& m_out;
    KeyStart m_keys;
    const QList<UnknownMember>& m_unknown;
    qsizetype m_next = 0;
};

char* writeString(char* out, QStringView value)
{
    *out++ = '"';
    out = writeEscaped(out, value);
    *out++ = '"';
    return out;
}

bool writeDate(char*& out, const QDateTime& date, IsoDate::Writer& dates)
{
    *out++ = '"';
    if (!dates.write(out, date))
        return false;
    out += IsoDate::writtenLength;
    *out++ = '"';
    return true;
}

// Room for every key, date, id and the indentation, plus the longest escape of each UTF-16 unit.
qsizetype sizeBound(const Todo& todo)
{
    constexpr qsizetype fixed = 384; // about 290 with every optional key
    constexpr qsizetype perUnit = 6;
    qsizetype bound = fixed + perUnit * (todo.text.size() + (todo.guide ? todo.guide->size() : 0) +
                                         (todo.repeat ? todo.repeat->size() : 0));
    for (const UnknownMember& member : todo.unknown)
        bound += member.key.size() + member.value.size() + 16;
    return bound;
}

// The indented form of one to-do object, keys in ascending order.
template <typename Keys>
bool writeTodo(char*& out, const Todo& todo, Keys& members, IsoDate::Writer& dates)
{
    members.start("createdAt");
    if (!writeDate(out, todo.createdAt, dates))
        return false;
    members.start("done");
    out = todo.done ? writeLiteral(out, "true") : writeLiteral(out, "false");
    if (todo.doneAt) {
        members.start("doneAt");
        if (!writeDate(out, *todo.doneAt, dates))
            return false;
    }
    if (todo.guide) {
        members.start("guide");
        out = writeString(out, *todo.guide);
    }
    members.start("guideState");
    *out++ = '"';
    out = writeRaw(out, guideStateUtf8(todo.guideState));
    *out++ = '"';
    members.start("id");
    *out++ = '"';
    writeId(out, todo.id);
    out += idLength;
    *out++ = '"';
    if (todo.remindAt) {
        members.start("remindAt");
        if (!writeDate(out, *todo.remindAt, dates))
            return false;
    }
    if (todo.repeat) {
        members.start("repeat");
        out = writeString(out, *todo.repeat);
    }
    members.start("text");
    out = writeString(out, todo.text);
    members.finish();
    return true;
}

bool writeTodo(char*& out, const Todo& todo, IsoDate::Writer& dates)
{
    out = writeLiteral(out, "    {");
    if (todo.unknown.isEmpty()) {
        KnownMembers members(out);
        if (!writeTodo(out, todo, members, dates))
            return false;
    } else {
        Members members(out, todo.unknown);
        if (!writeTodo(out, todo, members, dates))
            return false;
    }
    out = writeLiteral(out, "\n    }");
    return true;
}

// The text of UTF-8 that simdjson has checked, in a string of exactly its length:
// QString::fromUtf8 keeps room for one UTF-16 unit per byte, more than twice what a Korean text
// needs, for as long as the to-do lives. A leading byte order mark stays (fromUtf8 would drop
// it): inside a string it is the user's character, U+FEFF.
QString exactText(std::string_view text)
{
    qsizetype units = 0;
    for (const char c : text)
        units += (uchar(c) & 0xc0) != 0x80 ? (uchar(c) >= 0xf0 ? 2 : 1) : 0;
    if (units == qsizetype(text.size()))
        return QString::fromLatin1(text.data(), units); // ASCII
    QString result(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    const uchar* const end = p + text.size();
    while (p != end) {
        const char32_t c = *p;
        if (c < 0x80) {
            *out++ = char16_t(c);
            p += 1;
        } else if (c < 0xe0) {
            *out++ = char16_t((c & 0x1f) << 6 | (p[1] & 0x3f));
            p += 2;
        } else if (c < 0xf0) {
            *out++ = char16_t((c & 0x0f) << 12 | (p[1] & 0x3f) << 6 | (p[2] & 0x3f));
            p += 3;
        } else {
            const char32_t u =
                (c & 0x07) << 18 | (p[1] & 0x3f) << 12 | (p[2] & 0x3f) << 6 | (p[3] & 0x3f);
            *out++ = QChar::highSurrogate(u);
            *out++ = QChar::lowSurrogate(u);
            p += 4;
        }
    }
    return result;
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
            else if (key == "repeat")
                m_repeat = member.value;
            else if (key == "guide")
                m_guide = member.value;
            else if (key == "guideState")
                m_guideState = member.value;
            else
                m_hasUnknown = true;
        }
    }

    // Whether the object has members this version does not read; their source text is found
    // afterwards (Source), since simdjson keeps none.
    bool hasUnknown() const { return m_hasUnknown; }
    QList<UnknownMember> unknown() const { return {}; }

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
    std::optional<QString> repeat() const { return qString(m_repeat); }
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
        return text ? std::optional(exactText(*text)) : std::nullopt;
    }
    static std::optional<QDateTime> date(const Value& value)
    {
        const auto text = utf8(value);
        return text ? IsoDate::parse(*text) : std::nullopt;
    }

    Value m_text, m_id, m_createdAt, m_done, m_doneAt, m_remindAt, m_guide, m_guideState, m_repeat;
    bool m_hasUnknown = false;
};

// Walks a document simdjson has already checked, to find the source text of members.
class Source {
public:
    explicit Source(QByteArrayView json)
        : m_p(json.data())
        , m_end(json.data() + json.size())
    {
    }

    // Gives the to-dos at the indices `pending` (ascending) their unknown members, as written.
    void attach(Elements& elements, const QList<qsizetype>& pending)
    {
        // Both parsers pass over a byte order mark of their own after the one taken off
        // before them, so more than one may stand before the list.
        for (space(); *m_p != '['; space())
            m_p += 3;
        ++m_p; // [
        qsizetype next = 0;
        for (qsizetype index = 0;; ++index) {
            space();
            if (*m_p == ']')
                return;
            if (next < pending.size() && pending[next] == index) {
                elements[index]->unknown = unknownMembers();
                ++next;
            } else
                value();
            separator();
        }
    }

private:
    QList<UnknownMember> unknownMembers()
    {
        QList<UnknownMember> found;
        ++m_p; // {
        for (;;) {
            space();
            if (*m_p == '}') {
                ++m_p;
                return found;
            }
            const std::string_view key = string();
            space();
            ++m_p; // :
            space();
            const std::string_view text = value();
            if (!isKnownKey(unescaped(key)))
                addUnknown(found, {QByteArray(key.data(), qsizetype(key.size())),
                                   QByteArray(text.data(), qsizetype(text.size()))});
            separator();
        }
    }
    // Escaped keys are rare enough for Qt's parser to undo them.
    std::string unescaped(std::string_view key) const
    {
        if (key.find('\\') == std::string_view::npos)
            return std::string(key);
        const QByteArray json = "[\"" + QByteArray(key.data(), qsizetype(key.size())) + "\"]";
        return QJsonDocument::fromJson(json).array().first().toString().toStdString();
    }
    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    void separator()
    {
        space();
        if (m_p < m_end && *m_p == ',')
            ++m_p;
    }
    // What stands between the quotes.
    std::string_view string()
    {
        const char* start = ++m_p;
        while (*m_p != '"')
            m_p += *m_p == '\\' ? 2 : 1;
        return {start, std::size_t(m_p++ - start)};
    }
    std::string_view value()
    {
        const char* start = m_p;
        if (*m_p == '"') {
            string();
        } else if (*m_p == '{' || *m_p == '[') {
            int depth = 0;
            do {
                if (*m_p == '"') {
                    string();
                    continue;
                }
                depth += *m_p == '{' || *m_p == '[' ? 1 : *m_p == '}' || *m_p == ']' ? -1 : 0;
                ++m_p;
            } while (depth > 0);
        } else {
            while (m_p < m_end && *m_p != ',' && *m_p != '}' && *m_p != ']' && *m_p != ' ' &&
                   *m_p != '\t' && *m_p != '\n' && *m_p != '\r')
                ++m_p;
        }
        return {start, std::size_t(m_p - start)};
    }

    const char* m_p;
    const char* const m_end;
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
    // Two digits a byte from one table.
    static constexpr auto pairs = [] {
        std::array<char, 512> table{};
        for (int i = 0; i < 256; ++i) {
            table[std::size_t(2 * i)] = upperHex[i >> 4];
            table[std::size_t(2 * i + 1)] = upperHex[i & 0xf];
        }
        return table;
    }();
    const auto byte = [&out](uint value) {
        std::memcpy(out, &pairs[std::size_t(2 * (value & 0xff))], 2);
        out += 2;
    };
    byte(id.data1 >> 24);
    byte(id.data1 >> 16);
    byte(id.data1 >> 8);
    byte(id.data1);
    *out++ = '-';
    byte(id.data2 >> 8);
    byte(id.data2);
    *out++ = '-';
    byte(id.data3 >> 8);
    byte(id.data3);
    *out++ = '-';
    byte(id.data4[0]);
    byte(id.data4[1]);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        byte(id.data4[i]);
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
    out = writeLiteral(out, "[\n");
    IsoDate::Writer dates;
    for (qsizetype i = 0; i < todos.size(); ++i) {
        if (!writeTodo(out, todos[i], dates))
            return false;
        out = i + 1 < todos.size() ? writeLiteral(out, ",\n") : writeLiteral(out, "\n");
    }
    out = writeLiteral(out, "]\n");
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
    QList<qsizetype> pending;
    for (const simdjson::dom::element element : array) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS) {
            elements.append(std::nullopt);
            continue;
        }
        const FastFields fields(object);
        elements.append(decodeTodoFields(fields));
        if (elements.last() && fields.hasUnknown())
            pending.append(elements.size() - 1);
    }
    if (!pending.isEmpty())
        Source(json).attach(elements, pending);
    return elements;
}

namespace {

// Qt's parser hands each string to QString::fromUtf8, which drops a leading byte order mark:
// written as an escape inside strings, U+FEFF reaches the to-do as the user's character.
QByteArray markEscaped(QByteArrayView json)
{
    QByteArray out;
    out.reserve(json.size());
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString && json.sliced(i).startsWith("\xEF\xBB\xBF")) {
            out += "\\ufeff";
            i += 2;
            continue;
        }
        out += c;
        if (c == '"')
            inString = !inString;
        else if (inString && c == '\\' && i + 1 < json.size())
            out += json[++i];
    }
    return out;
}

} // namespace

std::optional<Elements> readListQt(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(markEscaped(withoutByteOrderMark(data)), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    Elements elements;
    elements.reserve(array.size());
    QList<qsizetype> pending;
    for (const QJsonValue& value : array) {
        elements.append(decodeTodo(value));
        if (elements.last() && JsonFields(value.toObject()).hasUnknown())
            pending.append(elements.size() - 1);
    }
    if (!pending.isEmpty())
        Source(withoutByteOrderMark(data)).attach(elements, pending);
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
    if (todo.repeat)
        object.insert(u"repeat", *todo.repeat);
    for (const UnknownMember& member : todo.unknown) {
        const QJsonArray pair =
            QJsonDocument::fromJson("[\"" + member.key + "\"," + member.value + ']').array();
        object.insert(pair.at(0).toString(), pair.at(1));
    }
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
