/*
 * Converts guide states to and from text; parsing compares against guideStateUtf8's own names, so
 * both directions agree.
 */
#include "core/todos/Todo.h"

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
    // Reached only by a value outside the four enumerators.
    return "none";
}

QString guideStateString(GuideState state)
{
    const std::string_view text = guideStateUtf8(state);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<GuideState> guideStateFromUtf8(std::string_view text)
{
    // A new enumerator must be listed here too, or its name would not parse back.
    for (GuideState state :
         {GuideState::none, GuideState::pending, GuideState::ready, GuideState::failed}) {
        if (text == guideStateUtf8(state))
            return state;
    }
    // The match is exact: "Ready" or an empty text gives nothing, not none.
    return std::nullopt;
}

std::optional<GuideState> guideStateFromString(const QString& text)
{
    // The names are ASCII, so a text matches one exactly when its UTF-8 does.
    const QByteArray utf8 = text.toUtf8();
    return guideStateFromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}
