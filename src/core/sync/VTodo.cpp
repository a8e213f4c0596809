#include "core/sync/VTodo.h"

#include "core/sync/ContentLines.h"

#include <QTimeZone>

#include <libical/ical.h>

#include <cstdlib>
#include <memory>

namespace {

using ContentLines::Line;
using ContentLines::Span;

// Marks the alarm this app wrote, so that alarms of other apps are told apart from it.
constexpr const char* ownAlarmMark = "X-RUK-REMINDER";

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

QByteArray take(char* text)
{
    QByteArray bytes(text ? text : "");
    std::free(text);
    return bytes;
}

// Control characters other than line break and tab do not survive libical's escaping (a
// carriage return is written raw and then breaks the line): they are dropped on reading.
QString text(const char* value);

} // namespace

namespace VTodo {

QString normalText(const QString& value)
{
    return text(value.toUtf8().constData());
}

} // namespace VTodo

namespace {

QString text(const char* value)
{
    QString result = value ? QString::fromUtf8(value) : QString();
    result.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\n' && c != u'\t'; });
    // libical's reader drops blanks at either end of a value, so a value never starts or
    // ends in one.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype from = 0;
    while (from < result.size() && blank(result.at(from)))
        ++from;
    qsizetype to = result.size();
    while (to > from && blank(result.at(to - 1)))
        --to;
    return result.sliced(from, to - from);
}

std::optional<QDateTime> fromIcal(icaltimetype t, icalproperty* property, icalcomponent* calendar)
{
    if (icaltime_is_null_time(t) || t.is_date || !icaltime_is_valid_time(t) || t.year < 1 ||
        t.year > 9999)
        return std::nullopt;
    const QDate date(t.year, t.month, t.day);
    const QTime time(t.hour, t.minute, t.second == 60 ? 59 : t.second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime result;
    const icalparameter* tzid =
        property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    if (icaltime_is_utc(t)) {
        result = QDateTime(date, time, Qt::UTC);
    } else if (tzid && icalparameter_get_tzid(tzid)) {
        const QByteArray name(icalparameter_get_tzid(tzid));
        // The calendar's own definition first: it is what the writing app meant.
        icaltimezone* own =
            calendar ? icalcomponent_get_timezone(calendar, name.constData()) : nullptr;
        if (own) {
            result = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, own), Qt::UTC);
        } else {
            QTimeZone zone(name);
            if (!zone.isValid())
                zone = QTimeZone(QTimeZone::windowsIdToDefaultIanaId(name));
            result = zone.isValid() ? QDateTime(date, time, zone) : QDateTime(date, time);
        }
    } else {
        // A floating time means this computer's wall clock.
        result = QDateTime(date, time);
    }
    if (!result.isValid())
        return std::nullopt;
    result = result.toUTC();
    if (result.date().year() < 1 || result.date().year() > 9999)
        return std::nullopt;
    return result;
}

icaltimetype toIcal(const QDateTime& date)
{
    return icaltime_from_timet_with_zone(date.toSecsSinceEpoch(), 0,
                                         icaltimezone_get_utc_timezone());
}

bool isOwnAlarm(icalcomponent* alarm)
{
    for (icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(alarm, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(p), ownAlarmMark) == 0)
            return true;
    }
    return false;
}

std::optional<QDateTime> absoluteTrigger(icalcomponent* alarm, icalcomponent* calendar)
{
    icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!p)
        return std::nullopt;
    return fromIcal(icalproperty_get_trigger(p).time, p, calendar);
}

std::optional<QDateTime> timeOf(icalcomponent* todo, icalproperty_kind kind,
                                icalcomponent* calendar)
{
    icalproperty* p = icalcomponent_get_first_property(todo, kind);
    if (!p)
        return std::nullopt;
    const icalvalue* value = icalproperty_get_value(p);
    if (!value || icalvalue_isa(value) != ICAL_DATETIME_VALUE)
        return std::nullopt;
    return fromIcal(icalvalue_get_datetime(value), p, calendar);
}

// Where the reminder of a VTODO comes from, in the order the reading prefers.
enum class ReminderSource { none, due, ownAlarm, start, otherAlarm };

struct Reminder {
    ReminderSource source = ReminderSource::none;
    std::optional<QDateTime> at;
};

Reminder reminderOf(icalcomponent* todo, icalcomponent* calendar)
{
    if (auto due = timeOf(todo, ICAL_DUE_PROPERTY, calendar))
        return {ReminderSource::due, due};
    std::optional<QDateTime> other;
    for (icalcomponent* a = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(todo, ICAL_VALARM_COMPONENT)) {
        auto at = absoluteTrigger(a, calendar);
        if (at && isOwnAlarm(a))
            return {ReminderSource::ownAlarm, at};
        if (at && !other)
            other = at;
    }
    if (auto start = timeOf(todo, ICAL_DTSTART_PROPERTY, calendar))
        return {ReminderSource::start, start};
    if (other)
        return {ReminderSource::otherAlarm, other};
    return {};
}

struct Parsed {
    Component root;
    icalcomponent* calendar = nullptr;
    icalcomponent* todo = nullptr;
};

// libical reads one physical line in time growing with the square of its length: a file or a
// server's line of megabytes would hold a sync or an import for minutes. Writers fold lines at
// 75 octets, so a line this long is no calendar at all.
constexpr qsizetype longestLine = 64 * 1024;

bool hasOverlongLine(const QByteArray& resource)
{
    for (qsizetype from = 0; from < resource.size();) {
        qsizetype end = resource.indexOf('\n', from);
        if (end < 0)
            end = resource.size();
        if (end - from > longestLine)
            return true;
        from = end + 1;
    }
    return false;
}

Parsed parse(const QByteArray& resource)
{
    Parsed parsed;
    if (hasOverlongLine(resource))
        return parsed;
    parsed.root.reset(icalparser_parse_string(resource.constData()));
    icalcomponent* root = parsed.root.get();
    if (!root)
        return parsed;
    if (icalcomponent_isa(root) == ICAL_VTODO_COMPONENT) {
        parsed.todo = root;
        return parsed;
    }
    icalcomponent* calendar =
        icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT
            ? root
            : icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    if (!calendar)
        return parsed;
    parsed.calendar = calendar;
    parsed.todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
    return parsed;
}

QByteArray propertyLine(icalproperty* property)
{
    QByteArray line = take(icalproperty_as_ical_string_r(property));
    icalproperty_free(property);
    return line;
}

QByteArray ownAlarm(const SyncItem& item)
{
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_description(item.text.toUtf8().constData()));
    icaltriggertype trigger{};
    trigger.time = toIcal(*item.remindAt);
    trigger.duration = icaldurationtype_null_duration();
    icalproperty* t = icalproperty_new_trigger(trigger);
    icalproperty_add_parameter(t, icalparameter_new_value(ICAL_VALUE_DATETIME));
    icalcomponent_add_property(alarm, t);
    icalproperty* mark = icalproperty_new_x("TRUE");
    icalproperty_set_x_name(mark, ownAlarmMark);
    icalcomponent_add_property(alarm, mark);
    QByteArray block = take(icalcomponent_as_ical_string_r(alarm));
    icalcomponent_free(alarm);
    return block;
}

// The lines for every shared property that has a value, in the order a new resource gets them.
struct OwnLines {
    QByteArray summary, created, status, completed, due, rrule, description;
};

OwnLines ownLines(const SyncItem& item)
{
    OwnLines lines;
    lines.summary = propertyLine(icalproperty_new_summary(item.text.toUtf8().constData()));
    if (item.createdAt.isValid())
        lines.created = propertyLine(icalproperty_new_created(toIcal(item.createdAt)));
    lines.status = propertyLine(
        icalproperty_new_status(item.done ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    if (item.done && item.doneAt)
        lines.completed = propertyLine(icalproperty_new_completed(toIcal(*item.doneAt)));
    if (item.remindAt)
        lines.due = propertyLine(icalproperty_new_due(toIcal(*item.remindAt)));
    if (!item.repeat.isEmpty()) {
        const struct icalrecurrencetype rule =
            icalrecurrencetype_from_string(item.repeat.toUtf8().constData());
        if (rule.freq != ICAL_NO_RECURRENCE)
            lines.rrule = propertyLine(icalproperty_new_rrule(rule));
    }
    if (item.guide)
        lines.description =
            propertyLine(icalproperty_new_description(item.guide->toUtf8().constData()));
    return lines;
}

QByteArray stampLines(const QDateTime& now)
{
    return propertyLine(icalproperty_new_dtstamp(toIcal(now))) +
           propertyLine(icalproperty_new_lastmodified(toIcal(now)));
}

QByteArray fresh(const SyncItem& item, const QDateTime& now)
{
    const OwnLines own = ownLines(item);
    QByteArray todo = "BEGIN:VTODO\r\n" +
                      propertyLine(icalproperty_new_uid(item.uid.toUtf8().constData())) +
                      stampLines(now) + own.created + own.summary + own.status + own.completed +
                      own.due + own.rrule + own.description;
    if (item.remindAt)
        todo += ownAlarm(item);
    todo += "END:VTODO\r\n";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ruk//Ramong//KO\r\n" + todo +
           "END:VCALENDAR\r\n";
}

// Edits the direct properties of one VTODO in a list of lines, keeping all others in place.
class TodoLines {
public:
    TodoLines(QList<Line> lines, Span span)
        : m_lines(std::move(lines))
        , m_span(span)
    {
    }

    // Every direct property `name` is replaced by `replacement` (nothing: removed), where the
    // first of them stood, or before the first subcomponent when there was none.
    void replace(const QByteArray& name, const QByteArray& replacement)
    {
        const QList<qsizetype> found = direct(name);
        for (qsizetype i = found.size() - 1; i >= 0; --i)
            remove(found[i], found[i]);
        if (!replacement.isEmpty())
            insert(found.isEmpty() ? firstChildOrEnd() : found.first(), replacement);
    }

    // Removes the subcomponents for which `drop` holds; how many there were.
    template <typename Drop> int removeChildren(Drop drop)
    {
        int removed = 0;
        const QList<Span> spans = ContentLines::children(m_lines, m_span);
        for (qsizetype s = spans.size() - 1; s >= 0; --s) {
            const Span child = spans[s];
            if (drop(QByteArray(
                    ContentLines::join(m_lines.mid(child.begin, child.end - child.begin + 1))))) {
                remove(child.begin, child.end);
                ++removed;
            }
        }
        return removed;
    }

    bool has(const QByteArray& name) const { return !direct(name).isEmpty(); }

    void insertBeforeEnd(const QByteArray& bytes) { insert(m_span.end, bytes); }

    QByteArray text() const { return ContentLines::join(m_lines); }

private:
    // The lines of the VTODO's own properties called `name`, not those of its subcomponents.
    QList<qsizetype> direct(const QByteArray& name) const
    {
        QList<qsizetype> found;
        int depth = 0;
        for (qsizetype i = m_span.begin + 1; i < m_span.end; ++i) {
            if (m_lines[i].name == "BEGIN")
                ++depth;
            else if (m_lines[i].name == "END")
                --depth;
            else if (depth == 0 && m_lines[i].name == name)
                found.append(i);
        }
        return found;
    }

    qsizetype firstChildOrEnd() const
    {
        for (qsizetype i = m_span.begin + 1; i < m_span.end; ++i) {
            if (m_lines[i].name == "BEGIN")
                return i;
        }
        return m_span.end;
    }

    void remove(qsizetype first, qsizetype last)
    {
        m_lines.remove(first, last - first + 1);
        m_span.end -= last - first + 1;
    }

    void insert(qsizetype at, const QByteArray& bytes)
    {
        const QList<Line> added = ContentLines::split(bytes);
        for (qsizetype i = 0; i < added.size(); ++i)
            m_lines.insert(at + i, added[i]);
        m_span.end += added.size();
    }

    QList<Line> m_lines;
    Span m_span;
};

bool alarmIsOwn(const QByteArray& block)
{
    const Parsed parsed = parse(block);
    return parsed.root && icalcomponent_isa(parsed.root.get()) == ICAL_VALARM_COMPONENT &&
           isOwnAlarm(parsed.root.get());
}

bool alarmNamesAMoment(const QByteArray& block)
{
    const Parsed parsed = parse(block);
    return parsed.root && icalcomponent_isa(parsed.root.get()) == ICAL_VALARM_COMPONENT &&
           absoluteTrigger(parsed.root.get(), nullptr).has_value();
}

} // namespace

namespace VTodo {

std::optional<Read> read(const QByteArray& resource)
{
    const Parsed parsed = parse(resource);
    icalcomponent* todo = parsed.todo;
    // A UID of nothing but control characters is no UID: cleaned, it would be written empty.
    const QString uid = todo ? text(icalcomponent_get_uid(todo)) : QString();
    if (uid.isEmpty())
        return std::nullopt;
    Read read;
    SyncItem& item = read.item;
    item.uid = uid;
    item.text = text(icalcomponent_get_summary(todo)).trimmed();
    if (item.text.isEmpty())
        item.text = QStringLiteral("(제목 없음)");
    const auto stamp = timeOf(todo, ICAL_DTSTAMP_PROPERTY, parsed.calendar);
    // DTSTAMP is required, but a broken resource gets a fixed time rather than none, so that
    // every reading of it agrees.
    item.createdAt = timeOf(todo, ICAL_CREATED_PROPERTY, parsed.calendar)
                         .value_or(stamp.value_or(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)));
    const auto completed = timeOf(todo, ICAL_COMPLETED_PROPERTY, parsed.calendar);
    item.done = icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED ||
                icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
    if (item.done)
        item.doneAt = completed;
    else
        item.remindAt = reminderOf(todo, parsed.calendar).at;
    if (icalproperty* rrule = icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY)) {
        const struct icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        if (rule.freq != ICAL_NO_RECURRENCE)
            item.repeat = QString::fromUtf8(take(
                icalrecurrencetype_as_string_r(const_cast<struct icalrecurrencetype*>(&rule))));
    }
    const QString description = text(icalcomponent_get_description(todo));
    if (!description.isEmpty())
        item.guide = description;
    read.modified = timeOf(todo, ICAL_LASTMODIFIED_PROPERTY, parsed.calendar);
    if (!read.modified)
        read.modified = stamp;
    return read;
}

bool isRule(const QString& rule)
{
    return rule.isEmpty() ||
           icalrecurrencetype_from_string(rule.toUtf8().constData()).freq != ICAL_NO_RECURRENCE;
}

QString normalRule(const QString& rule)
{
    if (rule.isEmpty() || !isRule(rule))
        return rule;
    struct icalrecurrencetype parsed = icalrecurrencetype_from_string(rule.toUtf8().constData());
    return QString::fromUtf8(take(icalrecurrencetype_as_string_r(&parsed)));
}

QByteArray write(const SyncItem& item, const QByteArray& existing, const QDateTime& now)
{
    const std::optional<Read> before = read(existing);
    if (!before)
        return fresh(item, now);
    const SyncItem& old = before->item;
    if (old == item)
        return existing;
    const QList<Line> lines = ContentLines::split(existing);
    const Span span = ContentLines::firstTodo(lines);
    if (span.begin < 0)
        return fresh(item, now);

    const OwnLines own = ownLines(item);
    TodoLines edit(lines, span);
    if (item.text != old.text) {
        edit.replace("SUMMARY", own.summary);
        // Our alarm carries the text for the phone's notification.
        if (item.remindAt && item.remindAt == old.remindAt && edit.removeChildren(alarmIsOwn) > 0)
            edit.insertBeforeEnd(ownAlarm(item));
    }
    // Without CREATED the creation time is read from DTSTAMP, which every write renews.
    if (item.createdAt != old.createdAt || !edit.has("CREATED"))
        edit.replace("CREATED", own.created);
    if (item.done != old.done || item.doneAt != old.doneAt) {
        edit.replace("STATUS", own.status);
        edit.replace("COMPLETED", own.completed);
        // A share done of another app would contradict the new state on every device.
        edit.replace("PERCENT-COMPLETE", {});
    }
    if (item.remindAt != old.remindAt) {
        edit.replace("DUE", own.due);
        if (item.remindAt)
            edit.replace("DURATION", {}); // a VTODO has DUE or DURATION, never both
        edit.removeChildren(alarmIsOwn);
        if (item.remindAt) {
            edit.insertBeforeEnd(ownAlarm(item));
        } else {
            // The cleared reminder may have been another app's start time or alarm: it goes
            // too, or it would come back as the reminder on the next reading.
            edit.replace("DTSTART", {});
            edit.removeChildren(alarmNamesAMoment);
        }
    }
    if (item.repeat != old.repeat)
        edit.replace("RRULE", own.rrule);
    if (item.guide != old.guide)
        edit.replace("DESCRIPTION", own.description);
    edit.replace("DTSTAMP", propertyLine(icalproperty_new_dtstamp(toIcal(now))));
    edit.replace("LAST-MODIFIED", propertyLine(icalproperty_new_lastmodified(toIcal(now))));

    QByteArray written = edit.text();
    // Lines libical reads differently from how they are laid out (broken nesting, a second
    // VTODO that libical takes first) could make the edit miss: then the resource is written
    // anew rather than stored wrong.
    const std::optional<Read> check = read(written);
    if (!check || check->item != item)
        return fresh(item, now);
    return written;
}

} // namespace VTodo
