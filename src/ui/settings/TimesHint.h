#pragma once

#include "ui/common/Theme.h"

#include <QString>

// What the daily-times field says under it about the text being typed, against the times
// stored now.
struct TimesHint {
    QString text;
    Theme::Color color = Theme::Color::secondary;

    static TimesHint of(const QString& draft, const QString& storedTimesText);
};
