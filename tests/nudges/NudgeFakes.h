#pragma once

#include <string>
#include <vector>

#include "nudges/BreakScheduler.h"
#include "platform/combine/Combine.h"
#include "posture/PostureState.h"
#include "posture/TelemetrySink.h"

namespace nulva::test {

// The posture engine as the break scheduler sees it: a state and a load the test sets, and a
// count of the working-time restarts.
class ScriptedEngine final : public BreakScheduler::Engine {
public:
    const platform::Published<PostureState>& state() const override { return stateValue; }
    const platform::Published<double>& load() const override { return loadValue; }
    void restartWorkingTime() override { ++restarts; }

    platform::Published<PostureState> stateValue{PostureState::upright};
    platform::Published<double> loadValue{0.0};
    int restarts = 0;
};

// Every usage event, by name.
class RecordingTelemetry final : public TelemetrySink {
public:
    void track(const std::string& name, const Properties&) override { events.push_back(name); }
    std::vector<std::string> events;
};

} // namespace nulva::test
