#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace ravozozerir {

// A box for one registration that its own handler, or a delayed clean-up, removes: both
// hold the same box. Main thread.
class OneShotObserver {
public:
    // Removes the registration if it is still there.
    void remove() { token.reset(); }

    platform::ObserverToken token;
    // The delayed clean-up, kept while it waits.
    platform::TimerToken cleanup;
};

} // namespace ravozozerir
