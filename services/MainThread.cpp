/*
 * Gets a callback onto the main thread, finishing it before returning when already there.
 */
#include "services/MainThread.h"

#include "platform/foundation/RunLoop.h"

namespace ravozozerir {

void performOnMain(std::function<void()> fn)
{
    platform::RunLoop& loop = platform::RunLoop::main();
    if (loop.isMainThread())
        fn();
    else
        loop.post(std::move(fn));
}

} // namespace ravozozerir
