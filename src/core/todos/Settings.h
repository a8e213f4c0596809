#pragma once

#include <QLatin1StringView>

// The settings keys the store and the scheduler read and write, and the values used when a key
// is absent.
namespace Settings {

inline constexpr QLatin1StringView timesText{"timesText"};
inline constexpr QLatin1StringView provider{"provider"};
inline constexpr QLatin1StringView providerPath{"providerPath"};
inline constexpr QLatin1StringView webTarget{"webTarget"};
inline constexpr QLatin1StringView onboarded{"onboarded"};
// The one claimed daily slot, so that a daily time fires once even when the app restarts.
inline constexpr QLatin1StringView lastFiredSlot{"lastFiredSlot"};
// Set once the app has tried to register itself to start at login, whether or not it worked.
inline constexpr QLatin1StringView autoLaunchDefaulted{"autoLaunchDefaulted"};

inline constexpr QLatin1StringView defaultTimesText{"9:00,13:00,18:00"};

} // namespace Settings
