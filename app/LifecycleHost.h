#pragma once

namespace nulva {

// The application object as the delegate answers it.
class LifecycleHost {
public:
    virtual ~LifecycleHost() = default;
    // The late answer to a terminate request that the delegate put off.
    virtual void replyToApplicationShouldTerminate(bool shouldTerminate) = 0;
};

} // namespace nulva
