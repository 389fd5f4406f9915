#pragma once

#include <filesystem>
#include <optional>

#include <QIcon>

namespace platform {

// The programs' icon in the hicolor theme, under this name in both desktop entries.
inline constexpr const char* applicationIconName = "studio.quorvale.Nulva";

// The icon of the hicolor tree a resource folder holds (icons/hicolor/<size>/apps), every size
// found; else the desktop theme's icon of that name, which may be null.
QIcon applicationIcon(const std::filesystem::path& resourceDir);
// The PNG file of one size in that tree, for whoever takes a file (a notification server).
std::optional<std::filesystem::path> applicationIconFile(const std::filesystem::path& resourceDir, int size);

} // namespace platform
