#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Log.h"

namespace nulva::test {

// What tests ask of captured log lines beyond platform::CapturingLogSink's own questions.

// Lines whose message starts with prefix.
std::size_t countStartingWith(const platform::CapturingLogSink& logs, std::string_view prefix);

// Whether the messages of category (all, when empty) hold expected in this order, other lines
// between them allowed.
bool loggedInOrder(const platform::CapturingLogSink& logs, const std::vector<std::string>& expected,
                   const std::string& category = {});

} // namespace nulva::test
