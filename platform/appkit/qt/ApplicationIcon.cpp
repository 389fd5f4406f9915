/*
 * Collects the PNG files of the application's icon from a resource folder into one QIcon, and
 * turns to the desktop theme when the folder has none.
 */
#include "platform/appkit/qt/ApplicationIcon.h"

#include <string>
#include <system_error>

namespace platform {

namespace {

std::filesystem::path hicolorFolder(const std::filesystem::path& resourceDir)
{
    return resourceDir / "icons" / "hicolor";
}

} // namespace

std::optional<std::filesystem::path> applicationIconFile(const std::filesystem::path& resourceDir, int size)
{
    // Size 48 leads to the folder icons/hicolor/48x48/apps.
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path file =
        hicolorFolder(resourceDir) / square / "apps" / (std::string(applicationIconName) + ".png");
    // With an error_code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

QIcon applicationIcon(const std::filesystem::path& resourceDir)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (const auto file = applicationIconFile(resourceDir, size))
            icon.addFile(QString::fromStdString(file->string()), QSize(size, size));
    }
    // One file among the listed sizes is enough to skip the theme.
    if (icon.isNull())
        icon = QIcon::fromTheme(QString::fromLatin1(applicationIconName));
    return icon;
}

} // namespace platform
