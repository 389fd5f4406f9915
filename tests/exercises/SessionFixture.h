#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SessionRig.h"
#include "exercises/ExerciseSession.h"
#include "exercises/Routine.h"

namespace nulva::test {

using Phase = ExerciseSession::Phase;
using Side = StepTarget::Side;

// One exercise of the given steps (each held hold seconds).
inline Routine routineOf(std::vector<StepTarget> targets, double hold = 3, const std::string& id = "lookDownUp")
{
    Exercise exercise{id, {}, Exercise::Demo::front, "s"};
    for (const StepTarget& target : targets)
        exercise.steps.push_back(ExerciseStep{target, hold, "cue.step"});
    return Routine{"test", {exercise}, "s"};
}

// A session over the rig, driven by time and samples. The head rests at upright (pitch 0),
// where the calibration puts the baseline.
class SessionDriver {
public:
    // The engine running and calibrated, with or without headphones streaming; the session
    // made but not started.
    void prepare(const Routine& routine = Routine::neckBreak(), bool headphones = true)
    {
        if (headphones)
            rig.wearHeadphones();
        else
            rig.goWithoutHeadphones();
        session = std::make_unique<ExerciseSession>(routine, rig.services);
    }

    void start(const Routine& routine = Routine::neckBreak(), bool headphones = true)
    {
        prepare(routine, headphones);
        session->startSession();
    }

    Phase phase() const { return session->phase().value(); }

    // The countdown runs out with the head at rest; the first step has begun.
    void passCountdown(const HeadAttitude& head = {}) { rig.hold(head, 3.05); }
    // Still for more than half a second: centred (when the baseline allows).
    void center(const HeadAttitude& head = {}) { rig.hold(head, 0.6); }
    void hold(const HeadAttitude& head, double seconds) { rig.hold(head, seconds); }
    // Without headphones (or by the clock) only time matters.
    void tickFor(double seconds) { rig.loop.advance(seconds); }

    // Centred and holding the down target reached (the first step of the neck break).
    void reachFirstTarget()
    {
        passCountdown();
        center();
        hold(down, 0.3);
    }

    // Uptime of the next change of phase to the given one, within the given seconds of
    // samples at head; absent when it does not come.
    std::optional<double> holdUntil(Phase wanted, const HeadAttitude& head, double seconds)
    {
        for (int i = 0; i < int(seconds * 100 + 0.5); ++i) {
            rig.hold(head, 0.01);
            if (phase() == wanted)
                return rig.loop.uptime();
        }
        return std::nullopt;
    }

    std::size_t spoken(const std::string& key) const { return rig.speech.count(key); }
    bool logged(const std::string& message) const
    {
        for (const std::string& line : rig.exerciseLog()) {
            if (line == message)
                return true;
        }
        return false;
    }

    static constexpr HeadAttitude down{-40, 0, 0};
    static constexpr HeadAttitude rest{0, 0, 0};

    SessionRig rig;
    std::unique_ptr<ExerciseSession> session;
};

class SessionFixture : public testing::Test, protected SessionDriver {};

} // namespace nulva::test
