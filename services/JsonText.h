#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ravozozerir {

// A small JSON writer for the hot paths (a telemetry event per call). Each append
// refuses what JSON cannot carry faithfully instead of writing something else.
namespace JsonText {

// A quoted, escaped string; false (nothing appended) for text that is not valid UTF-8.
bool appendString(std::string& out, std::string_view text);
void appendInteger(std::string& out, std::int64_t value);
// The shortest text that reads back as the same double; false for NaN and infinities.
bool appendDouble(std::string& out, double value);

} // namespace JsonText

} // namespace ravozozerir
