#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/foundation/Date.h"
#include "widget/WidgetFamily.h"
#include "widget/WidgetPalette.h"

namespace nulva {

// What `nulva-widget` was asked to do:
//   nulva-widget [--family small|medium] [--appearance light|dark]
//   nulva-widget --render small|medium FILE.png [--snapshot PATH] [--now RFC3339]
//                [--appearance light|dark] [--scale N] [--preview]
struct WidgetCommandLine {
    static constexpr int maximumScale = 8;

    struct Render {
        WidgetFamily family = WidgetFamily::systemSmall;
        std::string file;
        // A snapshot file read instead of the container's.
        std::optional<std::string> snapshot;
        // The moment drawn instead of now.
        std::optional<platform::Date> now;
        int scale = 1;
        // The gallery's sample instead of the file.
        bool preview = false;
    };

    bool help = false;
    bool logStderr = false;
    WidgetFamily family = WidgetFamily::systemSmall;
    // None: the desktop's scheme, followed as it changes.
    std::optional<WidgetAppearance> appearance;
    std::optional<Render> render;

    // The options after the program's name, or what is wrong with them.
    static std::variant<WidgetCommandLine, std::string> parse(std::span<const std::string> options);
    // The usage text, with the widget's description as its first line.
    static std::string usage(const std::string& description);
};

} // namespace nulva
