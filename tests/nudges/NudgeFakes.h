#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nudges/BreakNotifier.h"
#include "nudges/BreakScheduler.h"
#include "platform/foundation/Log.h"
#include "services/NotificationAuthorizationCenter.h"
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

// A break scheduler that only records what is asked of it and keeps a due flag.
class RecordingBreaks final : public BreakScheduling {
public:
    void start() override { calls.push_back("start"); }
    void cancelSubscriptions() override { calls.push_back("cancelSubscriptions"); }
    const platform::Published<bool>& isDue() const override { return due; }
    void setDue(bool value) override { due = value; }
    void snoozeBreak() override { calls.push_back("snoozeBreak"); }
    void recordBreakTaken() override { calls.push_back("recordBreakTaken"); }

    platform::Published<bool> due{false};
    std::vector<std::string> calls;
};

// Every usage event, by name.
class RecordingTelemetry final : public TelemetrySink {
public:
    void track(const std::string& name, const Properties&) override { events.push_back(name); }
    std::vector<std::string> events;
};

// The notification permission as the program reads it, from center's answer, without the
// refreshes of its own (at construction and on activation).
inline std::shared_ptr<ravozozerir::NotificationAuthorizationCenter>
authorizationOver(platform::UserNotificationCenter& center)
{
    ravozozerir::NotificationAuthorizationCenter::Options options;
    options.probe = std::make_shared<ravozozerir::SystemNotificationAuthorizationProbe>(center);
    options.refreshOnActivation = false;
    options.refreshOnInit = false;
    return ravozozerir::NotificationAuthorizationCenter::make(options);
}

// The break notifier as the program makes it, over a centre of type Center whose answer is
// the permission; its callbacks write to events, its log lines are captured.
template<class Center>
class NotifierRig {
public:
    NotifierRig()
    {
        notifier = std::make_unique<BreakNotifier>(*authorization, center, [this] { return allowed; }, &telemetry);
        notifier->onStart = [this] { events.push_back("start"); };
        notifier->onLater = [this] { events.push_back("later"); };
        notifier->onWeekly = [this] { events.push_back("weekly"); };
    }

    platform::CapturingLogSink logs;
    Center center;
    std::shared_ptr<ravozozerir::NotificationAuthorizationCenter> authorization = authorizationOver(center);
    RecordingTelemetry telemetry;
    bool allowed = true;
    std::unique_ptr<BreakNotifier> notifier;
    std::vector<std::string> events;
};

} // namespace nulva::test
