#include "platform/foundation/Xdg.h"

#include <cstdlib>
#include <system_error>

namespace platform::xdg {

namespace {

// The XDG base-directory rules ignore empty and relative values.
std::filesystem::path absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return {};
    return path;
}

std::filesystem::path home()
{
    if (auto path = absoluteEnv("HOME"); !path.empty())
        return path;
    std::error_code error;
    return std::filesystem::temp_directory_path(error);
}

} // namespace

std::filesystem::path dataHome()
{
    if (auto path = absoluteEnv("XDG_DATA_HOME"); !path.empty())
        return path;
    return home() / ".local" / "share";
}

std::filesystem::path configHome()
{
    if (auto path = absoluteEnv("XDG_CONFIG_HOME"); !path.empty())
        return path;
    return home() / ".config";
}

std::filesystem::path runtimeDir()
{
    if (auto path = absoluteEnv("XDG_RUNTIME_DIR"); !path.empty())
        return path;
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temp;
}

std::filesystem::path applicationSupport()
{
    return dataHome();
}

} // namespace platform::xdg
