/*
 * Passes usage events to the shared telemetry, converting their properties on the way.
 */
#include "app/LibraryTelemetrySink.h"

#include "services/Telemetry.h"

namespace nulva {

void LibraryTelemetrySink::track(const std::string& name, const Properties& properties)
{
    ravozozerir::Telemetry::shared().track(name, convert(properties));
}

ravozozerir::TelemetryProperties LibraryTelemetrySink::convert(const Properties& properties)
{
    ravozozerir::TelemetryProperties converted;
    for (const auto& [key, value] : properties) {
        // The visit hands over the value in its own type, so the TelemetryValue is built from that
        // type and not from a common one.
        std::visit([&converted, &key](const auto& v) { converted.emplace(key, ravozozerir::TelemetryValue(v)); },
            value);
    }
    return converted;
}

} // namespace nulva
