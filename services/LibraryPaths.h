#pragma once

#include <filesystem>
#include <string_view>

namespace ravozozerir {

// Where the library keeps its files: Application Support (the XDG data home), a folder
// named after the bundle identifier, then "quorvale-kit".
namespace LibraryPaths {

// root / bundleId / "quorvale-kit". A bundle identifier that would leave root (a slash,
// "." or "..", empty) is replaced by "unknown.bundle".
std::filesystem::path kitFolder(const std::filesystem::path& root, std::string_view bundleId);
// The same under the XDG data home, or the temporary folder when there is none.
std::filesystem::path kitFolder(std::string_view bundleId);
std::filesystem::path applicationSupport();

} // namespace LibraryPaths

} // namespace ravozozerir
