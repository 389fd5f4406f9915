#pragma once

#include <filesystem>
#include <string>

#include "platform/foundation/AtomicFile.h"
#include "platform/scene/Image.h"

namespace platform {

// PNG (8-bit RGBA, straight alpha) of an image, for looking at what was drawn.
std::string encodePng(const Image& image);
FileResult writePng(const Image& image, const std::filesystem::path& path);

} // namespace platform
