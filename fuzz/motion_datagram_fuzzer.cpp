/*
 * Decodes arbitrary bytes as a motion datagram and aborts if the converted angles leave the range
 * of 180 either way.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/motion/LocalMotionManager.h"
#include "platform/motion/UdpMotionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto decoded = platform::UdpMotionManager::decode(data, size);
    if (decoded) {
        const auto a = platform::fromOpentrack(decoded->yaw, decoded->pitch, decoded->roll);
        for (double angle : {a.pitch, a.roll, a.yaw})
            if (!std::isfinite(angle) || std::fabs(angle) > 180.0)
                std::abort();
    }
    return 0;
}
