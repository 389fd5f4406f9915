#pragma once

#include <chrono>
#include <functional>

#include "tests/support/WaitUntil.h"

namespace nulva::test {

// Runs Qt's event loop until done() holds or limit has passed; returns done(). Real services
// answer in their own time; nothing here measures it.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = answerLimit);
// Runs Qt's event loop for a while, letting queued work and a display settle.
void spinFor(std::chrono::milliseconds span);

} // namespace nulva::test
