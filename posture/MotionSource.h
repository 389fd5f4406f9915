#pragma once

#include <functional>
#include <optional>

#include "posture/MotionAuthorization.h"
#include "posture/MotionSample.h"

namespace nulva {

// A head-motion sensor as the motion hub drives it. Callbacks run on the main thread only;
// clients set them once, before the first start.
class MotionSource {
public:
    using SampleHandler = std::function<void(const MotionSample&)>;
    // true: the headphones connected; false: they disconnected.
    using ConnectionHandler = std::function<void(bool)>;

    virtual ~MotionSource() = default;

    virtual const SampleHandler& onSample() const = 0;
    virtual void setOnSample(SampleHandler handler) = 0;
    virtual const ConnectionHandler& onConnectionChange() const = 0;
    virtual void setOnConnectionChange(ConnectionHandler handler) = 0;

    // The last known permission state.
    virtual MotionAuthorization authorization() const = 0;

    // Begins connection-status and device-motion updates.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Renews the device-motion stream; connection-status updates are left alone.
    virtual void restart() = 0;
    // Re-reads the platform status, keeps it as authorization() and returns it.
    virtual MotionAuthorization refreshAuthorization() = 0;
    // Whether every holder of the stream can take a still head's samples late (each with its
    // own times): a sensor read in batches may then read less often while the head is still.
    virtual void setRelaxed(std::optional<double> stillTolerance) { (void)stillTolerance; }
};

} // namespace nulva
