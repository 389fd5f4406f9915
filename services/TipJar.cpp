/*
 * Hands the event to telemetry before opening the page; an event that telemetry drops does not
 * keep the page from opening.
 */
#include "services/TipJar.h"

#include <string>

#include "platform/appkit/UrlOpener.h"
#include "services/LegalLinks.h"
#include "services/Telemetry.h"

namespace ravozozerir::TipJar {

void open(std::string_view from)
{
    open(from, Telemetry::shared(), platform::UrlOpener::shared());
}

void open(std::string_view from, Telemetry& telemetry, platform::UrlOpener& opener)
{
    telemetry.track("tip.open", TelemetryProperties{{"from", std::string(from)}});
    opener.open(LegalLinks::tipJar());
}

} // namespace ravozozerir::TipJar
