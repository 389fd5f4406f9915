#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exercises/ExerciseServices.h"
#include "exercises/ExerciseVoice.h"
#include "exercises/RepJudge.h"
#include "exercises/Routine.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "posture/HeadAttitude.h"
#include "posture/MotionSample.h"

namespace nulva {

// One guided run of a routine, from countdown to finish: centres each step on the user's
// resting head, judges the live attitude against the step's target, times the hold, speaks
// the cues, takes the exercises' relief off the neck load and, at the end, records the run
// and tells the break scheduler. Without headphones every step runs by the clock.
// Created inactive, started once, stopped once. Main thread only.
class ExerciseSession {
public:
    enum class Phase {
        countdown,
        centering,
        moving,
        holding,
        done,
        waitingForAirPods,
        paused,
        finished,
    };

    static constexpr double tickInterval = 0.1;
    static constexpr double countdownSeconds = 3;
    static constexpr double waitForHeadphones = 10;
    static constexpr double timedLead = 0.5;
    static constexpr double clockLead = 2.0;
    static constexpr double stillBand = 2.5;
    static constexpr double stillFor = 0.5;
    static constexpr double baselineCloseness = 14.4;
    static constexpr double firstCenteringWait = 5;
    static constexpr double longCenteringWait = 12;
    static constexpr double sideChoice = 6;
    static constexpr double offTargetGrace = 0.35;
    static constexpr double movingTimeout = 15;
    static constexpr double centerCueAfter = 2;
    static constexpr double advanceAfter = 0.7;

    ExerciseSession(const Routine& routine, const ExerciseServices& services);
    ~ExerciseSession();

    ExerciseSession(const ExerciseSession&) = delete;
    ExerciseSession& operator=(const ExerciseSession&) = delete;

    // Begins the run with the countdown; once only (nothing when active, finished or stopped).
    void startSession();
    // Nothing unless active and neither paused nor finished.
    void pause();
    // Nothing unless active and paused.
    void resume();
    // Ends the current exercise (from the countdown: starts the first step).
    void skip();
    // Ends the run and records it when a step was completed; nothing unless active.
    void stopSession(bool completed);
    // Takes the current exercise's share of relief off the neck load.
    void applyExerciseRelief();

    const Routine& routine() const { return m_routine; }
    const Exercise& currentExercise() const;
    const ExerciseStep& currentStep() const;
    // Active seconds of the run, pauses left out; stands still once the run stopped.
    double elapsed() const;
    int totalReps() const { return m_routine.stepCount(); }

    const platform::Published<int>& exerciseIndex() const { return m_exerciseIndex; }
    const platform::Published<int>& stepIndex() const { return m_stepIndex; }
    const platform::Published<Phase>& phase() const { return m_phase; }
    const platform::Published<double>& holdProgress() const { return m_holdProgress; }
    const platform::Published<int>& repsDone() const { return m_repsDone; }
    // The attitude relative to the step's zero.
    const platform::Published<HeadAttitude>& relative() const { return m_relative; }
    const platform::Published<bool>& isTimedOnly() const { return m_isTimedOnly; }
    // The side shown for sided steps, +1 or -1.
    const platform::Published<double>& side() const { return m_side; }
    const platform::Published<int>& countdownRemaining() const { return m_countdownRemaining; }
    const platform::Published<int>& exercisesFinished() const { return m_exercisesFinished; }
    const platform::Published<std::optional<double>>& loadAfter() const { return m_loadAfter; }
    // Sent after every change of the published values above.
    const platform::PassthroughSubject<platform::Unit>& changes() const { return m_changes; }

    double loadBefore() const { return m_loadBefore; }
    ExerciseVoice& voice() { return m_voice; }
    const ExerciseVoice& voice() const { return m_voice; }
    bool isActive() const { return m_isActive; }
    Phase phaseBeforePause() const { return m_phaseBeforePause; }
    std::optional<double> pausedAt() const { return m_pausedAt; }
    platform::Date startedAt() const { return m_startedAt; }
    bool holdsHub() const { return m_hubHold.isHeld(); }
    bool didRecord() const { return m_didRecord; }
    const RepJudge& judge() const { return m_judge; }

private:
    template<class T>
    void publish(platform::Published<T>& field, T value);

    double now() const;
    void tick();
    void handleSample(const MotionSample& sample);
    void handleConnection(bool connected);
    void beginCountdown();
    void beginStep(bool announce);
    void centerOnRest(const HeadAttitude& attitude, double t);
    void chooseSide();
    void judgeSample(double t);
    void checkStepTimeout();
    void completeStep();
    void advance(bool skipping);
    void finishRoutine();
    void recordRun();
    void speak(const std::string& key);
    void log(const std::string& message) const;
    // A load fit to keep: absent (and logged) when it is not a number.
    std::optional<double> checkedLoad(double load, const char* what) const;

    const Routine m_routine;
    ExerciseServices m_services;

    platform::Published<int> m_exerciseIndex{0};
    platform::Published<int> m_stepIndex{0};
    platform::Published<Phase> m_phase{Phase::centering};
    platform::Published<double> m_holdProgress{0.0};
    platform::Published<int> m_repsDone{0};
    platform::Published<HeadAttitude> m_relative;
    platform::Published<bool> m_isTimedOnly{false};
    platform::Published<double> m_side{1.0};
    platform::Published<int> m_countdownRemaining{3};
    platform::Published<int> m_exercisesFinished{0};
    platform::Published<std::optional<double>> m_loadAfter;
    platform::PassthroughSubject<platform::Unit> m_changes;

    double m_loadBefore = 0;
    ExerciseVoice m_voice;
    std::vector<platform::AnyCancellable> m_cancellables;
    std::optional<HeadAttitude> m_neutral;
    std::optional<HeadAttitude> m_rest;
    std::optional<double> m_stableSince;
    bool m_pendingCue = false;
    bool m_saidCenter = false;
    std::optional<double> m_holdStarted;
    std::optional<double> m_lastAtTarget;
    std::optional<double> m_doneAt;
    double m_stepStarted = 0;
    std::optional<double> m_pausedAt;
    double m_pausedTotal = 0;
    platform::Date m_startedAt;
    double m_startedUptime = 0;
    // Set at stop: elapsed reads up to here.
    std::optional<double> m_stoppedUptime;
    Phase m_phaseBeforePause = Phase::centering;
    platform::TimerToken m_timer;
    RepJudge m_judge;
    bool m_isActive = false;
    platform::Hold m_hubHold;
    bool m_didRecord = false;
    std::optional<double> m_countdownStarted;
    std::optional<double> m_waitingSince;
    int m_stepsDoneInExercise = 0;
    // The current step runs by the clock: clock mode or a timed target when it began.
    bool m_stepByClock = false;
    // Sample time of the last sample taken in this step; an earlier one is refused.
    std::optional<double> m_lastSampleTime;
    platform::Logger m_log;

    // The timer and the subscriptions do nothing once the session is gone.
    platform::Lifetime m_lifetime;
};

const char* toString(ExerciseSession::Phase phase);

} // namespace nulva
