#pragma once

#include <functional>

namespace nulva::test {

// Runs Qt's event loop until done() holds, for at most seconds; returns done(). Services
// answer in their own time; nothing here measures it.
bool spinUntil(const std::function<bool()>& done, double seconds = 20);

} // namespace nulva::test
