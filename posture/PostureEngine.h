#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Hold.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "posture/MotionSample.h"
#include "posture/MovementWindow.h"
#include "posture/NeckLoad.h"
#include "posture/PostureDetector.h"
#include "posture/PostureState.h"
#include "posture/UprightLearning.h"

namespace nulva {

class CalibrationStore;
class HeadphoneRoute;
class HistoryStore;
class MotionHub;
class PauseController;
class PostureSettings;
class PresenceMonitor;
class ProcessActivity;

// Turns the head-motion samples into the forward drop and the one posture state the whole
// application follows; decides when the motion stream is needed; notices the user leaving
// and coming back; owns the neck load. Its one-second clock counts the tracked time, feeds
// the learning and the day history, and saves the working time and the load. Main thread only.
class PostureEngine {
public:
    static constexpr const char* workingSecondsKey = "nulva.workingSeconds";
    static constexpr const char* workingSavedAtKey = "nulva.workingSavedAt";
    static constexpr const char* neckLoadKey = "nulva.neckLoad";
    static constexpr const char* neckLoadSavedAtKey = "nulva.neckLoadSavedAt";

    PostureEngine(MotionHub& hub, PostureSettings& settings, CalibrationStore& calibration, PresenceMonitor& presence,
                  PauseController& pause, HistoryStore& history, HeadphoneRoute& route);
    ~PostureEngine();

    PostureEngine(const PostureEngine&) = delete;
    PostureEngine& operator=(const PostureEngine&) = delete;

    // A second call in a row does nothing; a stopped engine can start again.
    void start();
    void stop();
    // Writes what a stop writes (the counters, today's unsaved minutes) and changes nothing
    // else: for a process that ends without a stop. Nothing when not running.
    void saveProgress();

    // By the exercise session when an exercise starts and ends.
    void setExercising(bool on, bool keepProgress);
    // Derives the state afresh; a stopped engine stays notConnected.
    void updateState();
    // Publishes the load when forced or changed by 0.002 or more, and a changed forecast.
    void publishLoad(bool force);
    void saveWorkingSeconds();
    // Refuses a load that is not a finite number: the last saved one stays.
    void saveNeckLoad();
    // The clock's action, once a second while running.
    void tick();

    // The band of the published load, with that load.
    std::pair<NeckLoad::Band, double> loadBand() const;
    // Kilograms on the neck at the current drop, while tracking.
    std::optional<double> headWeight() const;

    const platform::Published<PostureState>& state() const { return m_state; }
    const platform::Published<std::optional<double>>& drop() const { return m_drop; }
    const platform::Published<std::optional<platform::Date>>& slouchingSince() const { return m_slouchingSince; }
    const platform::Published<std::int64_t>& workingSeconds() const { return m_workingSeconds; }
    const platform::Published<std::optional<double>>& exerciseProgress() const { return m_exerciseProgress; }
    const platform::Published<std::vector<platform::Date>>& recentEpisodes() const { return m_recentEpisodes; }
    const platform::Published<double>& load() const { return m_load; }
    const platform::Published<NeckLoad::Forecast>& forecast() const { return m_forecast; }

    // The break scheduler changes the working time (and then saves it).
    void setWorkingSeconds(std::int64_t seconds) { m_workingSeconds = seconds; }
    // A counted break forgets the slouch episodes before it.
    void clearRecentEpisodes() { m_recentEpisodes.set({}); }
    // Written by the exercise session.
    void setExerciseProgress(std::optional<double> progress) { m_exerciseProgress = progress; }
    // The exercise session takes its relief off the load directly.
    NeckLoad& neck() { return m_neck; }
    const NeckLoad& neck() const { return m_neck; }

    UprightLearning& learning() { return m_learning; }
    const PostureDetector& detector() const { return m_detector; }
    const MovementWindow& movement() const { return m_movement; }
    bool isRunning() const { return m_isRunning; }
    bool isExercising() const { return m_isExercising; }
    bool holdsMotion() const { return m_motionHold.isHeld(); }
    int ticksSinceSave() const { return m_ticksSinceSave; }
    // Present while head posture is being watched.
    const ProcessActivity* activity() const { return m_activity.get(); }

    // The away rule: not at the computer, or idle (when that pauses) with no stream.
    bool isAway() const;
    bool wantsMotion() const;
    bool detectionActive() const;
    // A Bluetooth output held for 6 s without one sample.
    bool isUnsupportedHeadphones() const;

private:
    void subscribe();
    void handleSample(const MotionSample& sample);
    void handleBaseline(const std::optional<HeadAttitude>& baseline);
    void applySettings();
    void reevaluate();
    void absenceChanged(std::optional<platform::Date> start);
    void holdMotion(bool on);
    // Relaxes the motion hold while nothing the detector times is running.
    void updateHoldPace();
    void wake();
    PostureState derivedState() const;

    // The clock and the counters.
    void countMinute(PostureState tracked, platform::Date now);
    void pruneEpisodes(platform::Date now);
    void restoreWorkingSeconds();
    void restoreNeckLoad();

    platform::Published<PostureState> m_state{PostureState::notConnected};
    platform::Published<std::optional<double>> m_drop;
    platform::Published<std::optional<platform::Date>> m_slouchingSince;
    platform::Published<std::int64_t> m_workingSeconds{0};
    platform::Published<std::optional<double>> m_exerciseProgress;
    platform::Published<std::vector<platform::Date>> m_recentEpisodes;
    platform::Published<double> m_load{0.0};
    platform::Published<NeckLoad::Forecast> m_forecast{NeckLoad::Forecast::steady()};

    MotionHub& m_hub;
    PostureSettings& m_settings;
    CalibrationStore& m_calibration;
    PresenceMonitor& m_presence;
    PauseController& m_pause;
    HistoryStore& m_history;
    HeadphoneRoute& m_route;
    UprightLearning m_learning;
    PostureDetector m_detector;
    NeckLoad m_neck;
    MovementWindow m_movement;

    bool m_isRunning = false;
    bool m_isExercising = false;
    platform::Hold m_motionHold;
    bool m_relaxedHold = false;
    std::optional<platform::Date> m_holdingSince;
    std::vector<platform::AnyCancellable> m_cancellables;
    platform::TimerToken m_clock;
    std::unique_ptr<ProcessActivity> m_activity;
    double m_lastDropPublish = 0;
    std::optional<platform::Date> m_lastAbsenceStart;
    bool m_wasAbsent = false;
    int m_ticksSinceSave = 0;
    platform::Logger m_log;

    // Subscriptions, timer blocks and queued work check this before touching the engine.
    platform::Lifetime m_lifetime;
};

} // namespace nulva
