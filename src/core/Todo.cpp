#include "Todo.h"

#include "IsoDate.h"
#include "TodoFields.h"
#include "TodoJson.h"

namespace {

// One to-do object as Qt's parser gives it; a wrong type counts as a missing key.
class JsonFields {
public:
    // Keeps a reference, not a copy, so the object must outlive this reader.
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
        // Nothing is coerced: 1 or "true" counts as missing, and decodeTodoFields then takes
        // false.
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
        // A missing key yields an undefined value, which is no string either, so both cases end in
        // the same empty result.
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

} // namespace

std::string_view guideStateUtf8(GuideState state)
{
    switch (state) {
    case GuideState::none:
        return "none";
    case GuideState::pending:
        return "pending";
    case GuideState::ready:
        return "ready";
    case GuideState::failed:
        return "failed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "none";
}

QString guideStateString(GuideState state)
{
    const std::string_view text = guideStateUtf8(state);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<GuideState> guideStateFromUtf8(std::string_view text)
{
    // A state added to the enum must be listed here too, or its written name will not be read
    // back.
    for (GuideState state :
         {GuideState::none, GuideState::pending, GuideState::ready, GuideState::failed}) {
        if (text == guideStateUtf8(state))
            return state;
    }
    return std::nullopt;
}

std::optional<GuideState> guideStateFromString(const QString& text)
{
    // The names are ASCII, so a text matches one exactly when its UTF-8 does.
    const QByteArray utf8 = text.toUtf8();
    // The view points into `utf8`, which therefore has to stay a named local until the call
    // returns.
    return guideStateFromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QJsonObject encodeTodo(const Todo& todo)
{
    QJsonObject object;
    object.insert(u"id", todo.id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(u"text", todo.text);
    object.insert(u"createdAt", IsoDate::format(todo.createdAt).value_or(QString()));
    object.insert(u"done", todo.done);
    // An absent optional leaves its key out altogether instead of writing null.
    if (todo.doneAt)
        object.insert(u"doneAt", IsoDate::format(*todo.doneAt).value_or(QString()));
    if (todo.remindAt)
        object.insert(u"remindAt", IsoDate::format(*todo.remindAt).value_or(QString()));
    if (todo.guide)
        object.insert(u"guide", *todo.guide);
    // Written even for none, because decodeTodoFields takes a guide without a state as ready.
    object.insert(u"guideState", guideStateString(todo.guideState));
    return object;
}

std::optional<Todo> decodeTodo(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    // A named local, since JsonFields refers to it throughout the decoding.
    const QJsonObject object = value.toObject();
    return decodeTodoFields(JsonFields(object));
}

QByteArray encodeTodoList(const QList<Todo>& todos)
{
    // One unwritable date empties the whole result, so a caller has to check for empty before
    // replacing a stored document.
    return TodoJson::writeList(todos).value_or(QByteArray());
}
