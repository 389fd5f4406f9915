// The engine's one-second clock and the counters it keeps across restarts.
#include "posture/PostureEngine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <string>

#include "platform/foundation/UserDefaults.h"
#include "posture/DayLog.h"
#include "posture/HistoryStore.h"
#include "posture/MinuteBucket.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureSettings.h"

namespace nulva {

namespace {

constexpr int ticksPerSave = 30;
constexpr int ticksPerMinute = 60;
constexpr double episodeWindow = 1800;
constexpr double workingTimeFreshness = 600;

// A count the writer never produces (a hand-edited file) makes the minute full: adding to it
// could overflow.
bool isCount(std::int64_t count)
{
    return count >= 0 && count <= ticksPerMinute;
}

double roundedToThousandths(double value)
{
    return std::round(value * 1000) / 1000;
}

} // namespace

void PostureEngine::tick()
{
    assert(platform::RunLoop::main().isMainThread());
    if (!m_isRunning)
        return;

    // A pause that ran out without a publication.
    if (m_state.value() == PostureState::paused && !m_pause.isPaused())
        reevaluate();
    if (!m_isRunning)
        return;

    // Turns a silent hold into unsupportedHeadphones once it is old enough.
    if (m_state.value() == PostureState::notConnected || m_state.value() == PostureState::unsupportedHeadphones)
        updateState();
    if (!m_isRunning)
        return;

    m_hub.refreshAuthorization();
    if (!m_isRunning)
        return;

    if (m_state.value() == PostureState::learning || isTracking(m_state.value())) {
        if (const auto& attitude = m_hub.attitude().value())
            m_learning.ingest(attitude->pitch, attitude->roll, attitude->yaw);
    }
    if (!m_isRunning)
        return;

    // One reading of the clock serves the whole tick.
    const platform::Date date = platform::RunLoop::main().now();
    const PostureState tracked = m_state.value();
    if (isTracking(tracked)) {
        if (const auto& attitude = m_hub.attitude().value())
            m_movement.append(attitude->pitch, attitude->yaw);
        if (const auto& drop = m_drop.value())
            m_neck.update(m_movement.isMoving(), 1, *drop);
        countMinute(tracked, date);
        if (m_workingSeconds.value() < std::numeric_limits<std::int64_t>::max())
            m_workingSeconds = m_workingSeconds.value() + 1;
        if (!m_isRunning)
            return;
        publishLoad(false);
        if (!m_isRunning)
            return;
    }

    // The day changes even while nothing is tracked (a second roll-over to the same instant
    // would change nothing).
    if (!isTracking(tracked))
        m_history.rollOver(date);
    pruneEpisodes(date);
    if (!m_isRunning)
        return;

    m_ticksSinceSave += 1;
    if (m_ticksSinceSave >= ticksPerSave) {
        saveWorkingSeconds();
        saveNeckLoad();
    }
}

void PostureEngine::countMinute(PostureState tracked, platform::Date date)
{
    m_history.rollOver(date);
    const std::string key = DayLog::minuteKey(m_history.calendar(), date);

    MinuteBucket bucket;
    const auto& minutes = m_history.today().value().minutes;
    if (const auto found = minutes.find(key); found != minutes.end())
        bucket = found->second;
    if (!isCount(bucket.upright) || !isCount(bucket.drifting) || !isCount(bucket.slouching))
        return;

    switch (tracked) {
    case PostureState::upright:
        bucket.upright += 1;
        break;
    case PostureState::drifting:
        bucket.drifting += 1;
        break;
    case PostureState::slouching:
        bucket.slouching += 1;
        break;
    default:
        return;
    }
    // A revisited minute (the clock set back, the repeated hour in autumn) keeps its first 60.
    if (bucket.upright + bucket.drifting + bucket.slouching > ticksPerMinute)
        return;

    // One non-finite number would make the whole day unsavable: only finite values go in.
    if (const auto& drop = m_drop.value()) {
        const double sum = bucket.dropSum + std::max(*drop, 0.0);
        if (std::isfinite(sum))
            bucket.dropSum = sum;
    }
    const double peak = roundedToThousandths(m_neck.load);
    if (std::isfinite(peak))
        bucket.peakLoad = std::max(bucket.peakLoad, peak);

    m_history.modifyToday([&key, &bucket](DayLog& day) { day.minutes[key] = bucket; });
    m_history.setDirty(true);
}

void PostureEngine::pruneEpisodes(platform::Date date)
{
    const platform::Date cutoff = date - episodeWindow;
    const auto& episodes = m_recentEpisodes.value();
    if (episodes.empty() || !(episodes.front() < cutoff))
        return;
    m_recentEpisodes.modify([cutoff](std::vector<platform::Date>& dates) {
        std::erase_if(dates, [cutoff](platform::Date episode) { return episode < cutoff; });
    });
}

void PostureEngine::saveWorkingSeconds()
{
    m_ticksSinceSave = 0;
    platform::UserDefaults& defaults = m_settings.defaults();
    defaults.set(workingSecondsKey, platform::UserDefaults::Value(m_workingSeconds.value()));
    defaults.set(workingSavedAtKey, platform::UserDefaults::Value(platform::RunLoop::main().now()));
}

void PostureEngine::saveNeckLoad()
{
    if (!std::isfinite(m_neck.load)) {
        // The last good value stays saved.
        m_log.error("neck load not saved: not finite");
        return;
    }
    platform::UserDefaults& defaults = m_settings.defaults();
    defaults.set(neckLoadKey, platform::UserDefaults::Value(m_neck.load));
    defaults.set(neckLoadSavedAtKey, platform::UserDefaults::Value(platform::RunLoop::main().now()));
}

void PostureEngine::restoreWorkingSeconds()
{
    const platform::UserDefaults& defaults = m_settings.defaults();
    const std::optional<platform::Date> savedAt = defaults.date(workingSavedAtKey);
    if (!savedAt)
        return;
    // A date in the future counts as recent.
    if (!(platform::RunLoop::main().now() - *savedAt < workingTimeFreshness))
        return;

    std::int64_t seconds = 0;
    if (const auto saved = defaults.integer(workingSecondsKey)) {
        seconds = *saved;
    } else if (defaults.contains(workingSecondsKey)) {
        m_log.error("saved working time refused: not an integer");
    }
    if (seconds < 0) {
        m_log.error("saved working time refused: negative");
        seconds = 0;
    }
    m_workingSeconds = seconds;
}

void PostureEngine::restoreNeckLoad()
{
    const platform::UserDefaults& defaults = m_settings.defaults();
    if (const std::optional<platform::Date> savedAt = defaults.date(neckLoadSavedAtKey)) {
        double load = 0;
        if (const auto saved = defaults.doubleValue(neckLoadKey)) {
            load = *saved;
        } else if (defaults.contains(neckLoadKey)) {
            m_log.error("saved neck load refused: not a number");
        }
        if (!std::isfinite(load)) {
            m_log.error("saved neck load refused: not finite");
            load = 0;
        }
        m_neck.load = std::clamp(load, 0.0, NeckLoad::maximumLoad);
        m_neck.trend = 0;
        m_neck.speed = 1;
        // A negative age (a saved date in the future) rests nothing.
        m_neck.applyRest(platform::RunLoop::main().now() - *savedAt);
        m_neck.trend = 0;
    }
    m_neck.speed = 1;
    publishLoad(true);
}

} // namespace nulva
