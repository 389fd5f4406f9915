#pragma once

#include <memory>
#include <string>
#include <variant>

#include "platform/motion/HeadphoneMotionManager.h"

namespace platform {

// Builds the head-motion backend named on the command line:
//   "demo", "udp" (port 4242), "udp:PORT", "replay:FILE".
// Returns the manager, or a message saying what is wrong with the choice (a replay file is
// opened and its header read here).
std::variant<std::shared_ptr<HeadphoneMotionManager>, std::string> makeMotionManager(const std::string& choice);

} // namespace platform
