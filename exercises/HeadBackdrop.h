#pragma once

namespace nulva {

// The base colour behind the head.
enum class HeadBackdrop {
    background,
    elevated,
    menuBar,
};

} // namespace nulva
