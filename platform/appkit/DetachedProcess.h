#pragma once

#include <string>
#include <vector>

namespace platform {

// What a started program shares with this one.
enum class Terminal {
    // The standard streams and the session.
    shared,
    // Nothing: it reads and writes /dev/null and leads a session of its own, so that the
    // caller's terminal neither feeds it, nor takes its output, nor ends it when closed.
    detached,
};

// Starts a program with arguments (argv[0] first; looked up on PATH unless it holds a "/"),
// without a shell, in this process's environment, sharing the terminal or not. On the main thread the child is reaped when
// it ends, its pidfd watched by the main run loop; elsewhere, or where the kernel has no
// pidfd, it is started through a short-lived middle process, so that init reaps it. Returns
// an empty text when it started, else why it did not.
std::string startDetached(const std::vector<std::string>& argv, Terminal terminal = Terminal::shared);

} // namespace platform
