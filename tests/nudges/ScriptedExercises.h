#pragma once

#include <string>
#include <vector>

#include "nudges/ExerciseCoordinating.h"

namespace nulva::test {

// An exercise coordinator with a session in a scripted phase; records the calls in order.
class ScriptedExercises final : public ExerciseCoordinating {
public:
    enum class Session {
        none,
        running,
        paused,
        finished,
    };

    void close() override;
    bool hasSession() const override { return session != Session::none; }
    bool hasFinishedSession() const override { return session == Session::finished; }
    void start() override;
    void resumeSession() override;
    void pauseForPopoverClose() override;

    Session session = Session::none;
    std::vector<std::string> calls;
};

} // namespace nulva::test
