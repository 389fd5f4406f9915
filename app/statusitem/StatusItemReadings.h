#pragma once

#include <optional>

#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "posture/PostureState.h"

namespace nulva {

class PostureEngine;

// What the status item follows of the posture engine. Main thread only.
class StatusItemReadings {
public:
    virtual ~StatusItemReadings() = default;

    virtual const platform::Published<PostureState>& state() const = 0;
    // Degrees of forward drop, while known.
    virtual const platform::Published<std::optional<double>>& drop() const = 0;
    virtual const platform::Published<std::optional<platform::Date>>& slouchingSince() const = 0;
    // Share done of the running exercise, 0...1.
    virtual const platform::Published<std::optional<double>>& exerciseProgress() const = 0;
    // Kilograms on the neck at the current drop, while tracking.
    virtual std::optional<double> headWeight() const = 0;
};

// The engine's own values.
class EngineStatusItemReadings final : public StatusItemReadings {
public:
    explicit EngineStatusItemReadings(PostureEngine& engine);

    const platform::Published<PostureState>& state() const override;
    const platform::Published<std::optional<double>>& drop() const override;
    const platform::Published<std::optional<platform::Date>>& slouchingSince() const override;
    const platform::Published<std::optional<double>>& exerciseProgress() const override;
    std::optional<double> headWeight() const override;

private:
    PostureEngine& m_engine;
};

} // namespace nulva
