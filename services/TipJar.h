#pragma once

#include <string_view>

namespace platform {
class UrlOpener;
}

namespace ravozozerir {

class Telemetry;

// The tip page, opened from the application's tip buttons.
namespace TipJar {

// Reports "tip.open" with "from", then opens the tip page in the browser. Main thread.
void open(std::string_view from);
void open(std::string_view from, Telemetry& telemetry, platform::UrlOpener& opener);

} // namespace TipJar

} // namespace ravozozerir
