#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExerciseFakes.h"
#include "exercises/ExerciseServices.h"
#include "exercises/ExerciseSession.h"
#include "posture/HeadAttitude.h"
#include "tests/posture/EngineRig.h"

namespace nulva::test {

// An exercise session's world: the real hub (over the AirPods source and a scripted head
// sensor, unless another manager is given), calibration, engine and history of the posture
// rig on a virtual loop, with recording fakes for speech, telemetry, haptics and breaks.
class SessionRig {
public:
    explicit SessionRig(const EngineRig::ManagerFactory& makeManager = {});

    SessionRig(const SessionRig&) = delete;
    SessionRig& operator=(const SessionRig&) = delete;

    // Engine started, headphones streaming at upright, calibrated at pitch 0.
    void wearHeadphones();
    // Engine started and calibrated at pitch 0; no headphones.
    void goWithoutHeadphones();
    // The headphones report going away (seen by the session one more turn later).
    void takeOffHeadphones();
    // Back on, with a first sample at the given attitude.
    void putOnHeadphones(const HeadAttitude& head = {});
    std::unique_ptr<ExerciseSession> makeSession();
    // The neck load the engine starts the run with.
    void setLoad(double load);

    // One sample now (degrees, raw: the hub smooths).
    void sample(const HeadAttitude& head);
    // The head held at an attitude for the given seconds, sampled at rate Hz.
    void hold(const HeadAttitude& head, double seconds, double rate = 100);
    // Time passes without samples.
    void wait(double seconds) { loop.advance(seconds); }

    // Messages of the "exercise" category.
    std::vector<std::string> exerciseLog() const;
    std::optional<DayLog> dayFile() const { return posture.dayFile(posture.todayKey()); }

    EngineRig posture;
    platform::VirtualRunLoop& loop;
    RecordingSpeech speech;
    RecordingTelemetry telemetry;
    CountingHaptics haptics;
    RecordingBreaks breaks;
    ExerciseServices services;
};

} // namespace nulva::test
