#pragma once

#include <string>

#include <QSize>

#include "ui/style/ThemeColor.h"

class QWidget;

namespace nulva {

// A symbol at size points in a theme colour, centred in a fixed frame.
QWidget* framedSymbol(std::string symbol, qreal size, ThemeColor role, QSize frame);

} // namespace nulva
