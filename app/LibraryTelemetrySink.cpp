#include "app/LibraryTelemetrySink.h"

#include "services/Telemetry.h"

namespace nulva {

void LibraryTelemetrySink::track(const std::string& name, const Properties& properties)
{
    ravozozerir::TelemetryProperties converted;
    for (const auto& [key, value] : properties)
        converted.emplace(key, ravozozerir::TelemetryValue(value));
    ravozozerir::Telemetry::shared().track(name, converted);
}

} // namespace nulva
