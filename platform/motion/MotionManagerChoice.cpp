/*
 * Turns the text of the motion option into a ready but not yet started manager, or into a message
 * for the user. Exact names are tried first, then prefixes, and whatever matches neither falls
 * through to the final message.
 */
#include "platform/motion/MotionManagerChoice.h"

#include <charconv>

#include "platform/motion/DemoMotionManager.h"
#include "platform/motion/ReplayMotionManager.h"
#include "platform/motion/UdpMotionManager.h"

namespace platform {

std::variant<std::shared_ptr<HeadphoneMotionManager>, std::string> makeMotionManager(const std::string& choice)
{
    if (choice == "demo")
        return std::shared_ptr<HeadphoneMotionManager>(std::make_shared<DemoMotionManager>());
    if (choice == "udp")
        return std::shared_ptr<HeadphoneMotionManager>(std::make_shared<UdpMotionManager>());
    if (choice.rfind("udp:", 0) == 0) {
        const std::string digits = choice.substr(4);
        // Wider than a port, so 65536 is still seen as too large below instead of wrapping to 0 in
        // the cast.
        unsigned port = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The pointer check refuses trailing text: for "42x" parsing succeeds but stops at the x.
        // A sign is refused too, as from_chars accepts none for an unsigned value.
        if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() || port == 0 || port > 65535)
            return std::string("--motion=udp:PORT needs a port from 1 to 65535, not \"" + digits + "\"");
        return std::shared_ptr<HeadphoneMotionManager>(std::make_shared<UdpMotionManager>(std::uint16_t(port)));
    }
    if (choice.rfind("replay:", 0) == 0) {
        const std::string file = choice.substr(7);
        if (file.empty())
            return std::string("--motion=replay:FILE needs a file");
        // Opened now: a file that cannot be played is a bad choice, told before anything starts.
        auto opened = ReplayMotionManager::open(file);
        if (auto* why = std::get_if<std::string>(&opened))
            return "--motion=replay: " + *why;
        return std::shared_ptr<HeadphoneMotionManager>(std::get<std::shared_ptr<ReplayMotionManager>>(std::move(opened)));
    }
    // Matching is case-sensitive, so "UDP" ends here, as does "replay" without its colon.
    return std::string("unknown --motion choice \"" + choice + "\": use demo, udp, udp:PORT or replay:FILE");
}

} // namespace platform
