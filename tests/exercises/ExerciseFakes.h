#pragma once

#include <string>
#include <utility>
#include <vector>

#include "nudges/BreakScheduling.h"
#include "exercises/HapticFeedback.h"
#include "nudges/CueSpeaking.h"
#include "posture/TelemetrySink.h"

namespace nulva::test {

class RecordingSpeech final : public CueSpeaking {
public:
    void speak(const std::string& key) override { spoken.push_back(key); }
    void stop(SpeechBoundary boundary) override { stops.push_back(boundary); }

    // Counts exact matches of the key, so a key that was never spoken gives 0.
    std::size_t count(const std::string& key) const
    {
        std::size_t n = 0;
        for (const std::string& spokenKey : spoken)
            n += spokenKey == key ? 1 : 0;
        return n;
    }

    std::vector<std::string> spoken;
    std::vector<SpeechBoundary> stops;
};

class RecordingTelemetry final : public TelemetrySink {
public:
    void track(const std::string& name, const Properties& properties) override { events.emplace_back(name, properties); }

    std::size_t count(const std::string& name) const
    {
        std::size_t n = 0;
        for (const auto& event : events)
            n += event.first == name ? 1 : 0;
        return n;
    }

    std::vector<std::pair<std::string, Properties>> events;
};

class CountingHaptics final : public HapticFeedback {
public:
    void performLevelChange() override { ++taps; }
    int taps = 0;
};

// Only breaks taken are counted. setDue ignores its value, so isDue keeps reporting the public
// member, false at the start.
class RecordingBreaks final : public BreakScheduling {
public:
    void start() override {}
    void cancelSubscriptions() override {}
    const platform::Published<bool>& isDue() const override { return due; }
    void setDue(bool) override {}
    void snoozeBreak() override {}
    void recordBreakTaken() override { ++taken; }

    platform::Published<bool> due{false};
    int taken = 0;
};

} // namespace nulva::test
