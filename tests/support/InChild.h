#pragma once

#include <functional>
#include <string>

namespace nulva::test {

// Runs body in a child process (for what may not touch this one: limits, mount namespaces) and
// returns what it wrote: empty when all went well.
std::string inChild(const std::function<std::string()>& body);

} // namespace nulva::test
