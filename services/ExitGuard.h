#pragma once

#include <atomic>
#include <functional>

namespace ravozozerir {

// Background work that outlives the program's main (a request still in flight at quit)
// must not touch what static destruction tears down. Such work runs its last step
// through here: once the process has begun to exit, the step is skipped, and exit waits
// only for a step that is already running (never for the network).
namespace ExitGuard {

// Registers the exit hook; called on the main thread by the services that hand work out.
void arm();
// Runs step unless the process is exiting; returns whether it ran.
bool runUnlessExiting(const std::function<void()>& step);
// Whether exit has begun.
bool exiting();
// Set once exit has begun: requests poll it and end early.
const std::atomic<bool>* cancelFlag();

} // namespace ExitGuard

} // namespace ravozozerir
