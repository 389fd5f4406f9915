#pragma once

namespace platform {

// Whether a compositing manager runs on the display, so that translucent windows blend with
// what lies beneath them (X11: the _NET_WM_CM_S<n> selection has an owner; Wayland always;
// offscreen never). Asked afresh on each call.
bool compositorRuns();

// Whether Qt speaks Wayland directly (not through XWayland): its windows can then be neither
// placed nor kept above others.
bool isNativeWayland();

} // namespace platform
