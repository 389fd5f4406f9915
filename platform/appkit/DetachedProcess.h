#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program with arguments (argv[0] first; looked up on PATH unless it holds a "/"),
// without a shell, in this process's environment. On the main thread the child is reaped when
// it ends, its pidfd watched by the main run loop; elsewhere, or where the kernel has no
// pidfd, it is started through a short-lived middle process, so that init reaps it. Returns
// an empty text when it started, else why it did not.
std::string startDetached(const std::vector<std::string>& argv);

} // namespace platform
