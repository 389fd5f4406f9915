#pragma once

#include <filesystem>

namespace platform::xdg {

// $XDG_DATA_HOME, else ~/.local/share. Stands in for Application Support.
std::filesystem::path dataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configHome();
// $XDG_RUNTIME_DIR, else the temporary folder.
std::filesystem::path runtimeDir();
// Application Support: the data home.
std::filesystem::path applicationSupport();

} // namespace platform::xdg
