#pragma once

#include "core/time/TimeList.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A leading Korean time phrase ("10분 뒤", "내일 오후 3시", "매주 월요일 10시") and the to-do text
// after it.
struct QuickReminder {
    QDateTime date; // UTC; for a repeat, its first occurrence
    QString text;
    // The repeat as an RRULE ("FREQ=WEEKLY;BYDAY=MO"); empty for a reminder that fires once.
    QString repeat;
    // The phrase named a weekday, so the preview says "금요일 09:00" rather than the date.
    bool namedWeekday = false;

    // A day without a time ("내일 회의") gets the first of the default daily times.
    static std::optional<QuickReminder> parse(const QString& text, const QDateTime& now);
    // The same with the user's daily times; an empty list means 9:00.
    static std::optional<QuickReminder> parse(const QString& text, const QDateTime& now,
                                              const QList<TimeList::Time>& daily);

    // "오늘 14:30", "내일 09:00", "3월 3일 10:30", "2026년 1월 2일 09:00" in the local zone.
    static QString label(const QDateTime& date, const QDateTime& now);
    // As label(), but a day two to six days ahead is named by its weekday: "금요일 09:00".
    static QString weekdayLabel(const QDateTime& date, const QDateTime& now);
    // What the composer shows before the to-do is added.
    QString preview(const QDateTime& now) const;
    // A to-do's reminder as its row shows it: label(), or for a repeat the repeat and the next
    // occurrence, "매주 월요일 10:00 · 다음: 월요일 10:00".
    static QString reminderLabel(const QDateTime& remindAt, const std::optional<QString>& repeat,
                                 const QDateTime& now);
};
