#pragma once

#include <string>

#include "platform/combine/Combine.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "posture/BreakLevel.h"
#include "posture/SensitivityPreset.h"
#include "posture/SlouchSoundChoice.h"
#include "posture/SlouchSoundRepeat.h"
#include "posture/StatusItemText.h"
#include "posture/VeilSpeed.h"

namespace nulva {

// The user's preferences. Each value is published and stored under "nulva." + its name;
// read once at construction, written again on every assignment through its setter.
class PostureSettings {
private:
    // First: the published values below are read from it as they are built.
    platform::UserDefaults& m_defaults;

public:
    explicit PostureSettings(platform::UserDefaults& defaults);

    PostureSettings(const PostureSettings&) = delete;
    PostureSettings& operator=(const PostureSettings&) = delete;

    // Sent once before every assignment of any value.
    platform::PassthroughSubject<platform::Unit> objectWillChange;

    platform::Published<SensitivityPreset> sensitivity;
    platform::Published<double> customThreshold;
    platform::Published<double> customHold;
    platform::Published<bool> pauseWhenIdle;
    platform::Published<StatusItemText> statusText;
    platform::Published<bool> veilEnabled;
    platform::Published<VeilSpeed> veilSpeed;
    platform::Published<BreakLevel> breakLevel;
    platform::Published<bool> breakNotifications;
    platform::Published<bool> voiceGuidance;
    platform::Published<bool> slouchSound;
    platform::Published<SlouchSoundChoice> slouchSoundChoice;
    platform::Published<double> slouchSoundVolume;
    platform::Published<SlouchSoundRepeat> slouchSoundRepeat;
    platform::Published<bool> weeklySummary;
    platform::Published<bool> quietInCalls;
    platform::Published<bool> quietInFullScreen;
    platform::Published<platform::StringList> quietApps;

    // Setters publish, then store. They do not clamp: callers keep to the ranges
    // (threshold 6 ... 35, hold 3 ... 120, volume 0.1 ... 1.0); a number that is not finite
    // is refused and logged.
    void setSensitivity(SensitivityPreset value);
    void setCustomThreshold(double value);
    void setCustomHold(double value);
    void setPauseWhenIdle(bool value);
    void setStatusText(StatusItemText value);
    void setVeilEnabled(bool value);
    void setVeilSpeed(VeilSpeed value);
    void setBreakLevel(BreakLevel value);
    void setBreakNotifications(bool value);
    void setVoiceGuidance(bool value);
    void setSlouchSound(bool value);
    void setSlouchSoundChoice(SlouchSoundChoice value);
    void setSlouchSoundVolume(double value);
    void setSlouchSoundRepeat(SlouchSoundRepeat value);
    void setWeeklySummary(bool value);
    void setQuietInCalls(bool value);
    void setQuietInFullScreen(bool value);
    void setQuietApps(platform::StringList value);

    // Degrees of forward drop and seconds of hold of the chosen preset.
    double effectiveThreshold() const;
    double effectiveHold() const;

    // Sensitivity, custom threshold and hold, and idle pause back to their defaults.
    void restorePostureDefaults();
    bool isPostureAtDefaults() const;

    static platform::StringList defaultQuietApps();

    // The store the settings live in; the engine keeps its counters there too.
    platform::UserDefaults& defaults() const { return m_defaults; }

private:
    template<class T>
    void assign(platform::Published<T>& field, const char* name, T value);
    void assignNumber(platform::Published<double>& field, const char* name, double value);

    platform::Logger m_log;
};

} // namespace nulva
