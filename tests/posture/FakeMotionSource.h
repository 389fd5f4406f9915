#pragma once

#include <optional>

#include "posture/MotionSource.h"

namespace nulva {

// A scripted motion source: the test emits samples and connection reports and sets the
// permission the next refresh will read; starts, stops and restarts are counted.
class FakeMotionSource final : public MotionSource {
public:
    const SampleHandler& onSample() const override { return m_onSample; }
    void setOnSample(SampleHandler handler) override { m_onSample = std::move(handler); }
    const ConnectionHandler& onConnectionChange() const override { return m_onConnectionChange; }
    void setOnConnectionChange(ConnectionHandler handler) override { m_onConnectionChange = std::move(handler); }

    MotionAuthorization authorization() const override { return m_authorization; }
    void start() override;
    void stop() override;
    void restart() override;
    MotionAuthorization refreshAuthorization() override;
    void setRelaxed(std::optional<double> tolerance) override
    {
        relaxed = tolerance.has_value();
        stillTolerance = tolerance;
    }

    // What the platform will answer from the next refresh on.
    void setPlatformAuthorization(MotionAuthorization value) { m_platformAuthorization = value; }
    // Sets both the platform's answer and the last known value, as at construction.
    void setAuthorization(MotionAuthorization value);

    // Delivers one sample to the client, as the source would on the main thread.
    void emit(const MotionSample& sample);
    void report(bool connected);

    bool isRunning() const { return m_running; }
    int starts = 0;
    int stops = 0;
    int restarts = 0;
    int refreshes = 0;
    bool relaxed = false;
    std::optional<double> stillTolerance;

private:
    SampleHandler m_onSample;
    ConnectionHandler m_onConnectionChange;
    MotionAuthorization m_authorization = MotionAuthorization::authorized;
    MotionAuthorization m_platformAuthorization = MotionAuthorization::authorized;
    bool m_running = false;
};

} // namespace nulva
