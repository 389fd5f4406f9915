#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "posture/RawValue.h"

namespace nulva {

// What the status item shows beside its icon.
enum class StatusItemText {
    none,
    angle,
    score,
};

std::string_view rawValue(StatusItemText value);
template<>
std::optional<StatusItemText> fromRaw<StatusItemText>(std::string_view raw);
template<>
std::span<const StatusItemText> allCases<StatusItemText>();

} // namespace nulva
