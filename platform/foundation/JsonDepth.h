#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace platform {

// No document of ours nests deeper. A parser that follows a deeper one builds a few dozen bytes
// a level (a 3 MB file of brackets left 154 MB behind) and may recurse as deep.
inline constexpr std::size_t maxJsonDepth = 64;

// Whether the arrays and objects of text nest at most limit deep, told from the brackets outside
// strings without building anything. Text that is not JSON may pass; the parse after it refuses it.
bool jsonNestsWithin(std::string_view text, std::size_t limit = maxJsonDepth);

// nlohmann's parse without exceptions: a discarded value for text that is not JSON, and for a
// document nested deeper than maxJsonDepth, refused before any of it is built.
nlohmann::json parseJson(std::string_view text);

} // namespace platform
