#pragma once

#include <QColor>
#include <QRectF>

#include "widget/NulvaWidgetEntry.h"
#include "widget/WidgetFamily.h"
#include "widget/WidgetPalette.h"

class QPainter;

namespace nulva {

// Draws one entry of the widget into rect: its background, then the small or medium layout of
// a ready snapshot, or the message of a waiting or stale one. The window and the PNG renderer
// both draw through it. Texts that are not the snapshot's come from WidgetStrings.
void paintWidget(QPainter& painter, const QRectF& rect, const NulvaWidgetEntry& entry, WidgetFamily family,
                 WidgetAppearance appearance);

// A palette colour as Qt draws it.
QColor widgetColor(const WidgetColor& color, WidgetAppearance appearance);

} // namespace nulva
