#pragma once

#include <functional>

namespace ravozozerir {

// Runs fn now when called on the main run loop's thread, else posts it there.
void performOnMain(std::function<void()> fn);

} // namespace ravozozerir
