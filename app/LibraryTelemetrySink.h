#pragma once

#include "posture/TelemetrySink.h"

namespace nulva {

// The posture core's usage events, sent through the library's telemetry.
class LibraryTelemetrySink final : public TelemetrySink {
public:
    void track(const std::string& name, const Properties& properties) override;
};

} // namespace nulva
