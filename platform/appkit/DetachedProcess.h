#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program with arguments (argv[0] first; looked up on PATH unless it holds a "/"),
// without a shell, in this process's environment, and reaps it on a thread of its own.
// Returns an empty text when it started, else why it did not.
std::string startDetached(const std::vector<std::string>& argv);

} // namespace platform
