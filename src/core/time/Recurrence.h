#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// How a to-do repeats, kept in the to-do file as an iCalendar RRULE ("FREQ=WEEKLY;BYDAY=MO"), the
// form calendar servers speak. Only what the phrases make is read: every day, some weekdays
// every week, one day of every month. The time of day is the reminder's own local wall-clock
// time, so it holds across daylight-saving changes.
struct Recurrence {
    enum class Freq { daily, weekly, monthly };

    Freq freq = Freq::daily;
    QList<int> weekdays; // weekly: 1 = Monday … 7 = Sunday, ascending, no repeats
    int monthDay = 0;    // monthly: 1-31; months without that day are skipped
    // The time of day (BYHOUR, BYMINUTE), so that a snoozed or moved reminder comes back to it;
    // -1 in a rule written without them: the reminder's own wall-clock time.
    int hour = -1;
    int minute = -1;

    static Recurrence daily();
    static Recurrence weekly(QList<int> weekdays);
    static Recurrence monthly(int day);
    Recurrence at(int h, int m) const;

    // Nothing for a rule this app does not make (another FREQ, INTERVAL, COUNT, UNTIL, …).
    static std::optional<Recurrence> fromRule(QStringView rule);
    QString rule() const;

    bool occursOn(QDate day) const;
    // The first occurrence after `after` at h:m local time; nothing when h:m is not a time.
    std::optional<QDateTime> nextAfter(const QDateTime& after, int h, int m) const;
    // The same at the rule's own time, else at the wall-clock time of `reminder`.
    std::optional<QDateTime> nextAfter(const QDateTime& after, const QDateTime& reminder) const;
    // "매일", "평일", "주말", "매주 월요일", "매주 월·수·금", "매월 25일".
    QString label() const;

    bool operator==(const Recurrence&) const = default;
};

// "매주 월요일 10:00": the repeat at its own time, else at the local wall-clock time of `at`.
QString repeatText(const Recurrence& repeat, const QDateTime& at);

// "월요일" … "일요일" for Qt's day of the week (1 = Monday).
QString weekdayName(int dayOfWeek);
