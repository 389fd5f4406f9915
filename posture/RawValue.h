#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace nulva {

// Text-backed enumerations of the settings: each header declares the specialisations of its
// type, next to a rawValue() overload. A stored string matches exactly, case-sensitively.
template<class E>
std::optional<E> fromRaw(std::string_view raw);

// Every case, in declaration order.
template<class E>
std::span<const E> allCases();

} // namespace nulva
