#pragma once

namespace nulva {

// The popover's pages; the raw order is the navigation depth.
enum class PopoverRoute {
    home = 0,
    stats = 1,
    player = 2,
};

} // namespace nulva
