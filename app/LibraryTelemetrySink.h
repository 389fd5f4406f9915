#pragma once

#include "posture/TelemetrySink.h"
#include "services/TelemetryValue.h"

namespace nulva {

// The program's usage events, sent through the library's telemetry.
class LibraryTelemetrySink final : public TelemetrySink {
public:
    void track(const std::string& name, const Properties& properties) override;

    // Text stays text, a Boolean stays a Boolean.
    static ravozozerir::TelemetryProperties convert(const Properties& properties);
};

} // namespace nulva
