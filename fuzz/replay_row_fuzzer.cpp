/*
 * Parses arbitrary bytes as one replay row and aborts if an accepted row has a negative time or an
 * angle beyond 180 either way.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/motion/ReplayMotionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const auto row = platform::ReplayMotionManager::parseRow(line);
    if (row) {
        // NaN is not below zero, so finiteness is tested separately.
        if (!std::isfinite(row->t) || row->t < 0)
            std::abort();
        for (double angle : {row->pitch, row->roll, row->yaw})
            if (!std::isfinite(angle) || std::fabs(angle) > 180.0)
                std::abort();
    }
    return 0;
}
