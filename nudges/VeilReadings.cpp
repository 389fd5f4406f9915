/*
 * Forwards the engine's published values by reference, so subscribers follow the engine itself;
 * nothing is cached here, and the engine must outlive this object.
 */
#include "nudges/VeilReadings.h"

#include "posture/PostureEngine.h"

namespace nulva {

EngineVeilReadings::EngineVeilReadings(PostureEngine& engine)
    : m_engine(engine)
{
}

const platform::Published<PostureState>& EngineVeilReadings::state() const
{
    return m_engine.state();
}

const platform::Published<std::optional<double>>& EngineVeilReadings::drop() const
{
    return m_engine.drop();
}

const platform::Published<double>& EngineVeilReadings::load() const
{
    return m_engine.load();
}

} // namespace nulva
