#pragma once

#include <string>
#include <vector>

#include "platform/scene/Image.h"

namespace nulva {

// The pictures that show what the coach head looks like: the camera presets in the figure
// framing (light and dark), the menu-bar framing (plain and greyed) and the pose extremes.
struct HeadPreview {
    std::string name;
    platform::Image image;
};

std::vector<HeadPreview> renderHeadPreviews();

} // namespace nulva
