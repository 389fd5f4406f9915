#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ravozozerir {

// One loaded object of a crashed process.
struct BinaryImage {
    std::string name;                 // last path component
    std::string uuid;                 // build id as upper-case hex; empty when none
    std::uint64_t loadAddress = 0;    // where the ELF header is mapped
    std::optional<std::string> arch;  // "i386", "arm", "x86_64", "arm64"

    bool operator==(const BinaryImage&) const = default;
};

} // namespace ravozozerir
