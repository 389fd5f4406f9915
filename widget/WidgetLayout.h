#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "widget/WidgetPalette.h"

namespace nulva {

struct WidgetRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool operator==(const WidgetRect&) const = default;
};

// The colour rules of the widget's views and the values they draw, clamped so that a
// hand-made file cannot paint outside the widget.
class WidgetLook {
public:
    WidgetLook() = delete;

    // No score grey; from 0.8 green; from 0.6 amber; else red.
    static WidgetColor scoreColor(std::optional<double> score);

    struct StripBar {
        WidgetColor fill;
        // Of the strip's height.
        double heightFraction = 1;
        bool operator==(const StripBar&) const = default;
    };
    // 1, 2, 3 green, amber, red at full height; 0 the track at 0.35; any other value the
    // track at full height.
    static StripBar stripBar(std::int64_t value);

    // Green, lime, amber, red by the band clamped to 0 ... 3.
    static WidgetColor loadBandColor(std::int64_t band);

    // A fraction as drawn: clamped to 0 ... 1, and 0 for one that is not a number.
    static double drawnFraction(double value);
};

// Where the views put things, in logical pixels of the widget's rectangle. Text heights come
// from the views' fonts; everything else is fixed here.
class WidgetLayout {
public:
    WidgetLayout() = delete;

    static constexpr double lineWidth = 9;

    static constexpr double smallPadding = 14;
    static constexpr double smallSpacing = 8;
    static constexpr double smallRing = 72;
    static constexpr int smallHeadlineLines = 2;

    static constexpr double mediumPadding = 16;
    static constexpr double mediumSpacing = 16;
    static constexpr double mediumRing = 84;
    static constexpr double blockSpacing = 6;
    static constexpr double loadSpacing = 4;
    static constexpr double loadRowSpacing = 6;
    static constexpr double loadBarHeight = 5;
    static constexpr double minimumLoadFill = 6;
    static constexpr double stripHeight = 16;
    static constexpr double stripSpacing = 1.5;
    static constexpr double stripCorner = 1.5;

    static constexpr double messagePadding = 14;
    static constexpr double messageSpacing = 8;
    static constexpr double symbolSize = 22;

    // The caption at the top, the ring centred across, the headline at the bottom.
    struct Small {
        WidgetRect caption;
        WidgetRect ring;
        WidgetRect headline;
    };
    static Small small(const WidgetRect& bounds, double captionHeight, double headlineHeight);

    struct TextHeights {
        double caption = 0;
        double headline = 0;
        double loadRow = 0;
    };
    // The ring beside a block of caption, headline, load row and load bar, the strip below,
    // all centred vertically.
    struct Medium {
        WidgetRect ring;
        WidgetRect caption;
        WidgetRect headline;
        WidgetRect loadRow;
        WidgetRect loadTrack;
        WidgetRect loadFill;
        WidgetRect strip;
    };
    static Medium medium(const WidgetRect& bounds, const TextHeights& heights, double load);

    // The ring in its frame: the circle the track and the arc run on (inset by half the line),
    // the share of it the arc covers from twelve o'clock clockwise, and the room for the label.
    struct Ring {
        WidgetRect circle;
        double arcFraction = 0;
        WidgetRect label;
    };
    static Ring ring(const WidgetRect& frame, double lineWidth, std::optional<double> score);

    // One bar per value, bottom-aligned, sharing the width: spaced 1.5 while that leaves them
    // some width, else side by side; never wider or taller than the strip.
    struct Bar {
        WidgetRect rect;
        WidgetColor fill;
        double cornerRadius = 0;
    };
    static std::vector<Bar> stripBars(const WidgetRect& strip, const std::vector<std::int64_t>& values);

    // The symbol above its text, centred together.
    struct Message {
        WidgetRect symbol;
        WidgetRect text;
    };
    static Message message(const WidgetRect& bounds, double textHeight);
    // How wide a message's text may be.
    static double messageTextWidth(const WidgetRect& bounds);
};

} // namespace nulva
