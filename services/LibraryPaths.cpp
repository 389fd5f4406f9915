/*
 * Resolves the kit's storage folder below the data home or a fallback, keeping the bundle
 * identifier to a single path component.
 */
#include "services/LibraryPaths.h"

#include <system_error>

#include "platform/foundation/Xdg.h"

namespace ravozozerir::LibraryPaths {

namespace {

bool isSafeComponent(std::string_view name)
{
    // A slash could add levels or, in front, make operator/ discard root; a NUL would cut the path
    // short in system calls.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

} // namespace

std::filesystem::path applicationSupport()
{
    std::filesystem::path root = platform::xdg::applicationSupport();
    if (root.empty()) {
        // With an error_code the lookup reports failure as an empty path instead of throwing.
        std::error_code error;
        root = std::filesystem::temp_directory_path(error);
    }
    return root;
}

std::filesystem::path kitFolder(const std::filesystem::path& root, std::string_view bundleId)
{
    const std::string_view name = isSafeComponent(bundleId) ? bundleId : std::string_view("unknown.bundle");
    return root / std::string(name) / "quorvale-kit";
}

std::filesystem::path kitFolder(std::string_view bundleId)
{
    return kitFolder(applicationSupport(), bundleId);
}

} // namespace ravozozerir::LibraryPaths
