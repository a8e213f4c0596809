#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A leading Korean time phrase ("10분 뒤", "내일 오후 3시") and the to-do text after it.
struct QuickReminder {
    QDateTime date; // UTC
    QString text;

    static std::optional<QuickReminder> parse(const QString& text, const QDateTime& now);
    // "오늘 14:30", "내일 09:00", "3월 3일 10:30", "2026년 1월 2일 09:00" in the local zone.
    static QString label(const QDateTime& date, const QDateTime& now);
};
