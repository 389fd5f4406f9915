#pragma once

#include <string>

#include <QImage>

#include "widget/NulvaWidgetEntry.h"
#include "widget/WidgetFamily.h"
#include "widget/WidgetPalette.h"

namespace nulva {

// One entry drawn off screen at the family's size times scale, as the window would show it
// (square, no translucency).
QImage renderWidget(const NulvaWidgetEntry& entry, WidgetFamily family, WidgetAppearance appearance, int scale);

// image as PNG, written atomically into a folder that exists (none is made); false with the
// reason when it could not be.
bool writePng(const QImage& image, const std::string& file, std::string* why);

} // namespace nulva
