/*
 * Hands out the posture engine's own publishers by reference and keeps no copy, so a subscriber
 * follows the engine directly.
 */
#include "app/statusitem/StatusItemReadings.h"

#include "posture/PostureEngine.h"

namespace nulva {

// Holds a reference, so the engine must outlive this object.
EngineStatusItemReadings::EngineStatusItemReadings(PostureEngine& engine)
    : m_engine(engine)
{
}

const platform::Published<PostureState>& EngineStatusItemReadings::state() const
{
    return m_engine.state();
}

const platform::Published<std::optional<double>>& EngineStatusItemReadings::drop() const
{
    return m_engine.drop();
}

const platform::Published<std::optional<platform::Date>>& EngineStatusItemReadings::slouchingSince() const
{
    return m_engine.slouchingSince();
}

const platform::Published<std::optional<double>>& EngineStatusItemReadings::exerciseProgress() const
{
    return m_engine.exerciseProgress();
}

// A plain value, not a publisher: a caller asks again to see a change.
std::optional<double> EngineStatusItemReadings::headWeight() const
{
    return m_engine.headWeight();
}

} // namespace nulva
