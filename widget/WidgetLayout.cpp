/*
 * Computes the rectangles, colours and clamped fractions the widget is drawn from, as functions of
 * their arguments with no shared state. Each of the small, medium and message layouts first insets
 * the bounds by its padding, then places its parts from top to bottom, with text heights passed in
 * and unusable ones replaced by 0. The ring and strip rectangles of those layouts have the form
 * that ring and stripBars take to work out the finer parts.
 */
#include "widget/WidgetLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nulva {

namespace {

// Centres what is left: a rect too small for the margin shrinks to nothing at its middle, so x 20
// and width 10 inset by 14 give x 25 and width 0.
WidgetRect inset(const WidgetRect& rect, double by)
{
    const double width = std::max(rect.width - 2 * by, 0.0);
    const double height = std::max(rect.height - 2 * by, 0.0);
    return WidgetRect{rect.x + (rect.width - width) / 2, rect.y + (rect.height - height) / 2, width, height};
}

double nonNegative(double value)
{
    return std::isfinite(value) ? std::max(value, 0.0) : 0.0;
}

} // namespace

WidgetColor WidgetLook::scoreColor(std::optional<double> score)
{
    // NaN compares false with both limits below and would otherwise come out red.
    if (!score || std::isnan(*score))
        return WidgetPalette::grey;
    if (*score >= 0.8)
        return WidgetPalette::green;
    if (*score >= 0.6)
        return WidgetPalette::amber;
    return WidgetPalette::red;
}

WidgetLook::StripBar WidgetLook::stripBar(std::int64_t value)
{
    switch (value) {
    case 3:
        return StripBar{WidgetPalette::red, 1};
    case 2:
        return StripBar{WidgetPalette::amber, 1};
    case 1:
        return StripBar{WidgetPalette::green, 1};
    case 0:
        return StripBar{WidgetPalette::track, 0.35};
    default:
        return StripBar{WidgetPalette::track, 1};
    }
}

WidgetColor WidgetLook::loadBandColor(std::int64_t band)
{
    static constexpr std::array<WidgetColor, 4> colours = {
        WidgetPalette::green, WidgetPalette::lime, WidgetPalette::amber, WidgetPalette::red};
    // Clamped before it becomes an index, since a negative band would turn into a huge one.
    return colours[static_cast<std::size_t>(std::clamp<std::int64_t>(band, 0, 3))];
}

double WidgetLook::drawnFraction(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

WidgetLayout::Small WidgetLayout::small(const WidgetRect& bounds, double captionHeight, double headlineHeight)
{
    const WidgetRect content = inset(bounds, smallPadding);
    Small layout;
    layout.caption = WidgetRect{content.x, content.y, content.width, nonNegative(captionHeight)};
    const double ringSide = std::min(smallRing, content.width);
    layout.ring = WidgetRect{content.x + (content.width - ringSide) / 2, layout.caption.bottom() + smallSpacing,
                             ringSide, ringSide};
    // The spacer between ring and headline gives way first; the headline keeps the bottom.
    const double headline = std::min(nonNegative(headlineHeight), content.height);
    // For 170 × 170 bounds at the origin and a caption 16 high, the ring ends at 110. A headline
    // 32 high starts at 156 - 32 = 124; one taller than 38 starts at 118, 8 below the ring.
    layout.headline = WidgetRect{content.x, std::max(content.bottom() - headline, layout.ring.bottom() + smallSpacing),
                                 content.width, headline};
    return layout;
}

WidgetLayout::Medium WidgetLayout::medium(const WidgetRect& bounds, const TextHeights& heights, double load)
{
    const WidgetRect content = inset(bounds, mediumPadding);
    const double caption = nonNegative(heights.caption);
    const double headline = nonNegative(heights.headline);
    const double loadRow = nonNegative(heights.loadRow);
    const double block = caption + blockSpacing + headline + blockSpacing + loadRow + loadSpacing + loadBarHeight;
    const double row = std::max(mediumRing, block);
    const double stack = row + mediumSpacing + stripHeight;
    // For 364 × 170 at the origin and texts 14, 20 and 16 high, block is 71, row 84 and stack 116,
    // so top is 16 + (138 - 116) / 2 = 27. The ring then starts at 27, the block at 33.5 and the
    // strip at 127.
    const double top = content.y + (content.height - stack) / 2;

    Medium layout;
    layout.ring = WidgetRect{content.x, top + (row - mediumRing) / 2, mediumRing, mediumRing};
    const double blockX = layout.ring.right() + mediumSpacing;
    const double blockWidth = std::max(content.right() - blockX, 0.0);
    double y = top + (row - block) / 2;
    layout.caption = WidgetRect{blockX, y, blockWidth, caption};
    y += caption + blockSpacing;
    layout.headline = WidgetRect{blockX, y, blockWidth, headline};
    y += headline + blockSpacing;
    layout.loadRow = WidgetRect{blockX, y, blockWidth, loadRow};
    y += loadRow + loadSpacing;
    layout.loadTrack = WidgetRect{blockX, y, blockWidth, loadBarHeight};
    // The minimum keeps a load of 0 visible as 6 pixels; the limit to blockWidth comes last so
    // that a narrower track is not overrun.
    const double fill = std::min(std::max(blockWidth * WidgetLook::drawnFraction(load), minimumLoadFill), blockWidth);
    layout.loadFill = WidgetRect{blockX, y, fill, loadBarHeight};
    layout.strip = WidgetRect{content.x, top + row + mediumSpacing, content.width, stripHeight};
    return layout;
}

WidgetLayout::Ring WidgetLayout::ring(const WidgetRect& frame, double lineWidth, std::optional<double> score)
{
    const double side = std::min(frame.width, frame.height);
    const WidgetRect square{frame.x + (frame.width - side) / 2, frame.y + (frame.height - side) / 2, side, side};
    Ring ring;
    // A stroke is centred on its path, so insetting by half the line keeps it within the frame. In
    // a 72 frame with a line of 9 the circle is 63 across and the label 44.
    ring.circle = inset(square, lineWidth / 2);
    ring.arcFraction = score ? WidgetLook::drawnFraction(*score) : 0.0;
    ring.label = inset(square, lineWidth + 5);
    return ring;
}

std::vector<WidgetLayout::Bar> WidgetLayout::stripBars(const WidgetRect& strip, const std::vector<std::int64_t>& values)
{
    std::vector<Bar> bars;
    if (values.empty() || strip.width <= 0 || strip.height <= 0)
        return bars;
    const double count = static_cast<double>(values.size());
    // 32 values on a width of 332 give (332 - 46.5) / 32, about 8.9 each. From 223 values on, the
    // gaps alone need 333 or more and spaced is no longer positive.
    const double spaced = (strip.width - stripSpacing * (count - 1)) / count;
    // Too many values for gaps: the bars stand side by side instead of shrinking below nothing.
    const double spacing = spaced > 0 ? stripSpacing : 0.0;
    const double width = spaced > 0 ? spaced : strip.width / count;
    bars.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const WidgetLook::StripBar look = WidgetLook::stripBar(values[i]);
        const double height = strip.height * look.heightFraction;
        // The limit keeps rounding from pushing the last bar past the strip's right edge.
        const double x = std::min(strip.x + static_cast<double>(i) * (width + spacing), strip.right() - width);
        bars.push_back(Bar{WidgetRect{x, strip.bottom() - height, width, height}, look.fill,
                           std::min({stripCorner, width / 2, height / 2})});
    }
    return bars;
}

// Uses the same inset as message, so text measured at this width matches the rectangle it gets
// there.
double WidgetLayout::messageTextWidth(const WidgetRect& bounds)
{
    return inset(bounds, messagePadding).width;
}

WidgetLayout::Message WidgetLayout::message(const WidgetRect& bounds, double textHeight)
{
    const WidgetRect content = inset(bounds, messagePadding);
    const double text = nonNegative(textHeight);
    const double stack = symbolSize + messageSpacing + text;
    const double top = content.y + (content.height - stack) / 2;
    Message layout;
    layout.symbol = WidgetRect{content.x + (content.width - symbolSize) / 2, top, symbolSize, symbolSize};
    layout.text = WidgetRect{content.x, top + symbolSize + messageSpacing, content.width, text};
    return layout;
}

} // namespace nulva
