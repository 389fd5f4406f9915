#pragma once

#include <filesystem>
#include <string>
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
// The data folders, first one first: the data home, then each absolute folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::filesystem::path> dataFolders();
// Where installed applications' desktop entries live: "applications" in each data folder.
std::vector<std::filesystem::path> applicationFolders();
// Whether the hicolor icon theme of a data folder holds an application icon of this name, in
// any size (a PNG or SVG under icons/hicolor/<size>/apps).
bool hicolorHasIcon(const std::string& name);

} // namespace platform::xdg
