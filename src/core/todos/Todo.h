#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

enum class GuideState { none, pending, ready, failed };

QString guideStateString(GuideState state);
std::optional<GuideState> guideStateFromString(const QString& text);
std::string_view guideStateUtf8(GuideState state);
std::optional<GuideState> guideStateFromUtf8(std::string_view text);

// One to-do. Dates are UTC; the file keeps whole seconds.
struct Todo {
    QUuid id;
    QString text;
    QDateTime createdAt;
    bool done = false;
    std::optional<QDateTime> doneAt;
    std::optional<QDateTime> remindAt;
    std::optional<QString> guide;
    GuideState guideState = GuideState::none;

    bool operator==(const Todo&) const = default;
};
