#pragma once

#include <fstream>
#include <string>

namespace platform {

// The threads of this process now, as the kernel counts them; -1 when unknown.
inline int threadCount()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:"))
            return std::stoi(line.substr(8));
    }
    return -1;
}

} // namespace platform
