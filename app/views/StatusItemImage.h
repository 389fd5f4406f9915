#pragma once

#include <optional>
#include <string>

#include "app/statusitem/StatusBadgeMode.h"
#include "app/statusitem/StatusValueChip.h"
#include "platform/scene/Image.h"

namespace nulva {

// The tray picture drawn with Qt at the head's scale: the head at the origin, the chip 3 points
// to its right, the badge painted over the head's top right (22...30 points across, 2...10
// down; the canvas is 30 points wide when no chip follows). Needs a QGuiApplication for the
// chip's font.
namespace StatusItemImage {

inline constexpr double chipGap = 3;
inline constexpr double chipHeight = 18;
inline constexpr double chipFontSize = 12;
inline constexpr double badgeX = 22;
inline constexpr double badgeY = 2;
inline constexpr double badgeSide = 8;

// Points: the width of widest in the chip's font, rounded up, plus 10.
double chipWidth(const std::string& widest);

// head is square at scale pixels per point; the result has the same scale.
platform::Image compose(const platform::Image& head, double scale, const std::optional<StatusValueChip>& chip,
                        const StatusBadgeMode& badge);

} // namespace StatusItemImage

} // namespace nulva
