#pragma once

#include <filesystem>
#include <optional>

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

    // $XDG_CONFIG_HOME/studio.quorvale.Nulva.Widget/placement.json.
    static std::filesystem::path defaultFile();

    explicit WidgetPlacement(std::filesystem::path file);

    std::optional<Point> position(WidgetFamily family) const;
    // Keeps the other families' places.
    platform::FileResult setPosition(WidgetFamily family, Point point);

private:
    std::filesystem::path m_file;
};

} // namespace nulva
