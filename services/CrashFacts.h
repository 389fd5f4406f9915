#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/BinaryImage.h"
#include "services/CrashPayload.h"

namespace ravozozerir {

// The device and process facts of crash reports. Four are gathered once at install; the
// others are read at crash time on the exception path.
namespace CrashFacts {

// Written by prepare, read at crash time; immutable once published.
struct Stored {
    double uptimeOrigin = 0;
    std::optional<std::string> deviceModel;
    std::optional<std::string> osBuild;
    std::optional<std::string> buildUuid;
    // The record this one replaced, kept reachable (a crashing thread may be reading it).
    const Stored* previous = nullptr;
};

// Uptime origin, device model, OS build, the executable's build id. A later call replaces them.
void prepare();
// The facts of the last prepare (an empty record before it). Safe in a signal handler.
const Stored& stored();

// buildUuid, deviceModel, osBuild and appUptimeMs (0 when uptime went backwards).
void applyCached(CrashPayload& payload);
// Images, memory, thermal state, thread name, locale. Allocates: exception path only.
void applyRuntime(CrashPayload& payload);

// The calling thread's return addresses, innermost first, zeros dropped.
std::vector<std::uint64_t> returnAddresses(std::size_t limit);
std::vector<BinaryImage> binaryImages(std::size_t limit);

// Milliseconds between an uptime origin and now; negative differences give 0.
std::int64_t uptimeMilliseconds(double origin, double now);

} // namespace CrashFacts

} // namespace ravozozerir
