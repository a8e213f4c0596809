#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

enum class GuideState : quint8 { none, pending, ready, failed };

QString guideStateString(GuideState state);
std::optional<GuideState> guideStateFromString(const QString& text);
std::string_view guideStateUtf8(GuideState state);
std::optional<GuideState> guideStateFromUtf8(std::string_view text);

// A member of a to-do object that this version does not read (a later version's), kept so
// that every save gives it back as the file had it: the key as written between its quotes
// (escapes kept), the value's JSON text.
struct UnknownMember {
    QByteArray key;
    QByteArray value;

    bool operator==(const UnknownMember&) const = default;
};

// One to-do. Dates are UTC; the file keeps whole seconds. The two small members come last, so
// that they share one word instead of padding two: a long list holds many of these.
struct Todo {
    QUuid id;
    QString text;
    QDateTime createdAt;
    std::optional<QDateTime> doneAt;
    std::optional<QDateTime> remindAt;
    std::optional<QString> guide;
    // How the reminder repeats, an iCalendar RRULE ("FREQ=WEEKLY;BYDAY=MO"); absent for one that
    // fires once. Kept as written, also when this version cannot read the rule.
    std::optional<QString> repeat;
    // Sorted by key, each key once.
    QList<UnknownMember> unknown;
    bool done = false;
    GuideState guideState = GuideState::none;

    bool operator==(const Todo&) const = default;
};
