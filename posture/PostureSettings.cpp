/*
 * Loads the preferences from the defaults store once, while the object is being built, and writes
 * them back one at a time as setters are called. The read helpers supply a fallback for what the
 * store lacks. Every setter ends in assign, which announces the change, publishes the value and
 * then stores it; numbers first pass a check that they are finite. The threshold and hold in force
 * are worked out on each call from the sensitivity preset, so there is no cached copy to refresh.
 */
#include "posture/PostureSettings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/foundation/StringFormat.h"

namespace nulva {

namespace {

// Used both for a first start and by restorePostureDefaults, so the two cannot drift apart.
constexpr double defaultCustomThreshold = 15;
constexpr double defaultCustomHold = 15;
constexpr double defaultSlouchSoundVolume = 0.6;

// Reading and writing must share this prefix: "customHold" becomes "nulva.customHold". Changing it
// would leave the values already saved unread.
std::string key(const char* name)
{
    return std::string("nulva.") + name;
}

// NaN goes to the lower bound.
double clampNumber(double value, double lo, double hi)
{
    // The test has to be written this way round: a comparison with NaN is false, which selects lo.
    // With 6 to 35, 40 gives 35 and 2 gives 6.
    return value >= lo ? std::min(value, hi) : lo;
}

template<class E>
E readEnum(const platform::UserDefaults& defaults, const char* name, E fallback)
{
    const auto raw = defaults.string(key(name));
    if (!raw)
        return fallback;
    // Text that names no known case yields the fallback in memory only; the stored text stays
    // until the setter runs.
    return fromRaw<E>(*raw).value_or(fallback);
}

bool readBool(const platform::UserDefaults& defaults, const char* name, bool fallback)
{
    // The fallback replaces only an absent value, so a stored false wins over a fallback of true.
    return defaults.boolValue(key(name)).value_or(fallback);
}

double readNumber(const platform::UserDefaults& defaults, const char* name, double fallback)
{
    return defaults.doubleValue(key(name)).value_or(fallback);
}

platform::UserDefaults::Value stored(bool value)
{
    return value;
}

platform::UserDefaults::Value stored(double value)
{
    return value;
}

platform::UserDefaults::Value stored(const platform::StringList& value)
{
    return value;
}

// Saves the raw text that readEnum parses back, so changing a case's raw text makes earlier saved
// choices fall back to the default.
template<class E>
    requires std::is_enum_v<E>
platform::UserDefaults::Value stored(E value)
{
    return std::string(rawValue(value));
}

} // namespace

// A saved threshold of 50 starts as 35, and 35 is then stored. These writes go straight to the
// store, so objectWillChange is not sent for them.
PostureSettings::PostureSettings(platform::UserDefaults& defaults)
    : m_defaults(defaults)
    , sensitivity(readEnum(defaults, "sensitivity", SensitivityPreset::balanced))
    , customThreshold(clampNumber(readNumber(defaults, "customThreshold", defaultCustomThreshold), 6, 35))
    , customHold(clampNumber(readNumber(defaults, "customHold", defaultCustomHold), 3, 120))
    , pauseWhenIdle(readBool(defaults, "pauseWhenIdle", true))
    , statusText(readEnum(defaults, "statusText", StatusItemText::none))
    , veilEnabled(readBool(defaults, "veilEnabled", true))
    , veilSpeed(readEnum(defaults, "veilSpeed", VeilSpeed::normal))
    , breakLevel(readEnum(defaults, "breakLevel", BreakLevel::normal))
    , breakNotifications(readBool(defaults, "breakNotifications", true))
    , voiceGuidance(readBool(defaults, "voiceGuidance", true))
    , slouchSound(readBool(defaults, "slouchSound", false))
    , slouchSoundChoice(readEnum(defaults, "slouchSoundChoice", SlouchSoundChoice::voice))
    , slouchSoundVolume(clampNumber(readNumber(defaults, "slouchSoundVolume", defaultSlouchSoundVolume), 0.1, 1.0))
    , slouchSoundRepeat(readEnum(defaults, "slouchSoundRepeat", SlouchSoundRepeat::once))
    , weeklySummary(readBool(defaults, "weeklySummary", true))
    , quietInCalls(readBool(defaults, "quietInCalls", true))
    , quietInFullScreen(readBool(defaults, "quietInFullScreen", false))
    , quietApps(defaults.stringList(key("quietApps")).value_or(defaultQuietApps()))
    , m_log("studio.quorvale.Nulva", "posture")
{
    // The two clamped custom values are written back on every start; the volume is not.
    m_defaults.set(key("customThreshold"), customThreshold.value());
    m_defaults.set(key("customHold"), customHold.value());
}

// Used only when no list is stored. A saved list replaces it whole, so an entry added here does
// not reach a user who already has one.
platform::StringList PostureSettings::defaultQuietApps()
{
    return {
        "us.zoom.xos",
        "com.microsoft.teams2",
        "com.microsoft.teams",
        "com.apple.FaceTime",
        "Cisco-Systems.Spark",
        "com.cisco.webexmeetingsapp",
        // The same applications on Linux: window classes and desktop-entry or Flatpak ids.
        "zoom",
        "Zoom",
        "us.zoom.Zoom",
        "teams-for-linux",
        "com.github.IsmaelMartinez.teams_for_linux",
        "Microsoft Teams",
        "Microsoft Teams - Preview",
        "Webex",
        "com.cisco.webex",
    };
}

template<class T>
void PostureSettings::assign(platform::Published<T>& field, const char* name, T value)
{
    objectWillChange.send(platform::Unit{});
    // If a subscriber answers 25 by assigning 20, the inner call stores 20 first; the outer one
    // then reads 20 from the field and stores it again, rather than overwriting it with 25.
    field.set(std::move(value));
    // Read back: a subscriber may have assigned again while being told.
    m_defaults.set(key(name), stored(field.value()));
}

void PostureSettings::assignNumber(platform::Published<double>& field, const char* name, double value)
{
    // A stored NaN or infinity could not be written to the defaults file.
    if (!std::isfinite(value)) {
        m_log.error(platform::strprintf("setting %s refused: not finite", name));
        // Leaving before assign means nothing is announced, and both the field and the store keep
        // their former number.
        return;
    }
    assign(field, name, value);
}

void PostureSettings::setSensitivity(SensitivityPreset value)
{
    assign(sensitivity, "sensitivity", value);
}

void PostureSettings::setCustomThreshold(double value)
{
    assignNumber(customThreshold, "customThreshold", value);
}

void PostureSettings::setCustomHold(double value)
{
    assignNumber(customHold, "customHold", value);
}

void PostureSettings::setPauseWhenIdle(bool value)
{
    assign(pauseWhenIdle, "pauseWhenIdle", value);
}

void PostureSettings::setStatusText(StatusItemText value)
{
    assign(statusText, "statusText", value);
}

void PostureSettings::setVeilEnabled(bool value)
{
    assign(veilEnabled, "veilEnabled", value);
}

void PostureSettings::setVeilSpeed(VeilSpeed value)
{
    assign(veilSpeed, "veilSpeed", value);
}

void PostureSettings::setBreakLevel(BreakLevel value)
{
    assign(breakLevel, "breakLevel", value);
}

void PostureSettings::setBreakNotifications(bool value)
{
    assign(breakNotifications, "breakNotifications", value);
}

void PostureSettings::setVoiceGuidance(bool value)
{
    assign(voiceGuidance, "voiceGuidance", value);
}

void PostureSettings::setSlouchSound(bool value)
{
    assign(slouchSound, "slouchSound", value);
}

void PostureSettings::setSlouchSoundChoice(SlouchSoundChoice value)
{
    assign(slouchSoundChoice, "slouchSoundChoice", value);
}

void PostureSettings::setSlouchSoundVolume(double value)
{
    assignNumber(slouchSoundVolume, "slouchSoundVolume", value);
}

void PostureSettings::setSlouchSoundRepeat(SlouchSoundRepeat value)
{
    assign(slouchSoundRepeat, "slouchSoundRepeat", value);
}

void PostureSettings::setWeeklySummary(bool value)
{
    assign(weeklySummary, "weeklySummary", value);
}

void PostureSettings::setQuietInCalls(bool value)
{
    assign(quietInCalls, "quietInCalls", value);
}

void PostureSettings::setQuietInFullScreen(bool value)
{
    assign(quietInFullScreen, "quietInFullScreen", value);
}

void PostureSettings::setQuietApps(platform::StringList value)
{
    assign(quietApps, "quietApps", std::move(value));
}

// The custom threshold counts only under the custom preset, but it is kept under the others, so
// switching back to custom brings it into force again.
double PostureSettings::effectiveThreshold() const
{
    switch (sensitivity.value()) {
    case SensitivityPreset::gentle:
        return 20;
    case SensitivityPreset::balanced:
        return 15;
    case SensitivityPreset::strict:
        return 10;
    case SensitivityPreset::custom:
        return customThreshold.value();
    }
    // Reached only by a value outside the listed cases; it matches balanced.
    return 15;
}

// Moves together with the threshold: a stricter preset means both a smaller drop and a shorter
// hold, from 20 degrees for 30 seconds down to 10 degrees for 8.
double PostureSettings::effectiveHold() const
{
    switch (sensitivity.value()) {
    case SensitivityPreset::gentle:
        return 30;
    case SensitivityPreset::balanced:
        return 15;
    case SensitivityPreset::strict:
        return 8;
    case SensitivityPreset::custom:
        return customHold.value();
    }
    return 15;
}

void PostureSettings::restorePostureDefaults()
{
    // Going first takes the custom values out of force, so custom 25 and 60 become 15 and 15 in
    // one step, with no mixed pair in between.
    setSensitivity(SensitivityPreset::balanced);
    setCustomThreshold(defaultCustomThreshold);
    setCustomHold(defaultCustomHold);
    setPauseWhenIdle(true);
}

bool PostureSettings::isPostureAtDefaults() const
{
    // The custom numbers are not compared because they have no effect under balanced.
    return sensitivity.value() == SensitivityPreset::balanced && pauseWhenIdle.value();
}

} // namespace nulva
