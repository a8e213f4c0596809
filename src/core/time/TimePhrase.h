#pragma once

#include "core/time/Recurrence.h"

#include <QStringView>

#include <optional>

// What a leading time phrase says, before it is placed in time: "다음 주 금요일 저녁 7시",
// "한 시간 반 뒤", "매주 월·수·금 아침 8시", "12월 25일까지". Pure reading of the words; the quick
// reminder decides the moment.
struct TimePhrase {
    enum class Day {
        none,     // only a time: the next time it comes round
        offset,   // 오늘, 내일, 모레, 내일모레, 글피: dayOffset days from today
        weekday,  // 월요일 … 일요일, 주말: weekday, in week weekShift (or the next one)
        date,     // 12월 25일, 2027년 1월 3일: year (0 when not written), month, monthDay
        monthDay, // 25일: monthDay of this month or a later one
        repeat,   // 매일, 평일, 매주 …, 매월 …: repeat
    };

    // A relative amount: realSeconds after now, or calendarDays later at the same time of day.
    bool relative = false;
    qint64 realSeconds = 0;
    int calendarDays = 0;

    Day day = Day::none;
    int dayOffset = 0;
    int weekday = 0;    // 1 = Monday … 7 = Sunday
    int weekShift = -1; // 0 이번 주, 1 다음 주, 2 다다음 주; -1 the next such day
    int year = 0;
    int month = 0;
    int monthDay = 0;
    std::optional<Recurrence> repeat;

    // The time of day, as minutes from the start of the day it is placed on. It may lie outside
    // one day: "밤 1시" is 25:00, "자정" 24:00, "오전 12시 10분 전" -0:10.
    bool hasTime = false;
    int minutes = 0;
    // A native-numeral hour without a period word ("세 시"): 12-hour speech, so the time 12 hours
    // later is as likely. `minutes` holds the morning reading.
    bool twoReadings = false;
    int nativeHour = 0;

    // Whether the words name a time that cannot be ("오후 13시", "저녁 3시", "2월 30일", "0분 뒤"):
    // such a text is refused as a whole rather than read as a shorter phrase.
    bool impossible = false;
    // Where the to-do text starts (after the phrase, its particle and the blanks after it).
    qsizetype end = 0;

    // The afternoon reading of a native hour for a day that is not today: 1-6 and 12 in the
    // afternoon, 7-11 in the morning, as a meeting or an errand is meant.
    int daytimeMinutes() const;

    // The phrase at the start of `text` (trimmed), if any.
    static std::optional<TimePhrase> read(QStringView text);
};
