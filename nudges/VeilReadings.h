#pragma once

#include <optional>

#include "platform/combine/Combine.h"
#include "posture/PostureState.h"

namespace nulva {

class PostureEngine;

// What the screen veil follows of the posture engine. Main thread only.
class VeilReadings {
public:
    virtual ~VeilReadings() = default;

    virtual const platform::Published<PostureState>& state() const = 0;
    // Degrees the head has dropped below its upright pose, while known.
    virtual const platform::Published<std::optional<double>>& drop() const = 0;
    // The neck load, 0...1.
    virtual const platform::Published<double>& load() const = 0;
};

// The engine's own values.
class EngineVeilReadings final : public VeilReadings {
public:
    explicit EngineVeilReadings(PostureEngine& engine);

    const platform::Published<PostureState>& state() const override;
    const platform::Published<std::optional<double>>& drop() const override;
    const platform::Published<double>& load() const override;

private:
    PostureEngine& m_engine;
};

} // namespace nulva
