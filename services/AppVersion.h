#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravozozerir {

// The application's version as three dot-separated decimal components.
namespace AppVersion {

inline constexpr std::string_view fallback = "1.0.0";

// Always three components; unusable text gives the fallback.
std::string normalize(std::optional<std::string_view> text);
// The main bundle's "CFBundleShortVersionString", normalised.
std::string current();

} // namespace AppVersion

} // namespace ravozozerir
