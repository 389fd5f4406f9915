#pragma once

#include "NulvaBusInterface.h"

namespace platform {

// The running Nulva's own interface on the session bus, described once in
// platform/appkit/studio.quorvale.Nulva.xml: where it answers, the errors it names, and the
// proxies generated from that file, through which every caller reaches it, so that a method
// renamed there fails the build, not the call.
// A proxy made for a well-known name asks the bus daemon for its owner once, when made.
struct NulvaBus {
    static constexpr const char* serviceName = "studio.quorvale.Nulva";
    static constexpr const char* objectPath = "/studio/quorvale/Nulva";
    static constexpr const char* lockedError = "studio.quorvale.Nulva.Error.Locked";
    static constexpr const char* noHeadMotionError = "studio.quorvale.Nulva.Error.NoHeadMotion";

    using ApplicationProxy = ::StudioQuorvaleNulvaApplicationInterface;
    using IntentsProxy = ::StudioQuorvaleNulvaIntentsInterface;
};

} // namespace platform
