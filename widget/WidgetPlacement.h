#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "widget/WidgetFamily.h"

namespace nulva {

// Where the user dragged the widget window, per family, in a small file of the widget's own:
// {"small": {"x": 40, "y": 60}, "medium": {...}}, written atomically. A damaged file or entry
// reads as no place.
class WidgetPlacement {
public:
    struct Point {
        int x = 0;
        int y = 0;
        bool operator==(const Point&) const = default;
    };

    // A screen's free area, in the desktop's logical pixels.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Less than this much of a window, across and down, on one screen is out of reach.
    static constexpr int graspable = 32;

    // $XDG_CONFIG_HOME/studio.quorvale.Nulva.Widget/placement.json.
    static std::filesystem::path defaultFile();

    // Where a window of size kept at saved can be reached: saved itself when a screen shows a
    // graspable part of it (or no screen is known), else the nearest place wholly on the
    // nearest screen (the earlier of two as near, so list the primary first; a window larger
    // than that screen at its top left).
    static Point reachable(Point saved, WidgetSize size, const std::vector<Area>& screens);

    explicit WidgetPlacement(std::filesystem::path file);

    std::optional<Point> position(WidgetFamily family) const;
    // Keeps the other families' places.
    platform::FileResult setPosition(WidgetFamily family, Point point);

private:
    std::filesystem::path m_file;
};

} // namespace nulva
