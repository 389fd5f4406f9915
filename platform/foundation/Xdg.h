#pragma once

#include <filesystem>
#include <vector>

namespace platform::xdg {

// $XDG_DATA_HOME, else ~/.local/share. Stands in for Application Support.
std::filesystem::path dataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configHome();
// $XDG_RUNTIME_DIR, else the temporary folder.
std::filesystem::path runtimeDir();
// Application Support: the data home.
std::filesystem::path applicationSupport();
// Where installed applications' desktop entries live, first one first: the data home's
// "applications", then that of each absolute folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
std::vector<std::filesystem::path> applicationFolders();

} // namespace platform::xdg
