#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One ELF object mapped into the process.
struct LoadedImage {
    std::string path;                 // as the loader reports it; the executable's is resolved from /proc
    std::string name;                 // last path component
    std::uint64_t headerAddress = 0;  // where the ELF header is mapped; 0 when no segment maps it
    std::uint64_t start = 0;          // lowest and highest mapped address of the loadable segments
    std::uint64_t end = 0;
    std::string buildId;              // NT_GNU_BUILD_ID bytes as upper-case hex; empty when none
    std::optional<std::string> arch;  // "i386", "arm", "x86_64", "arm64"; absent for other machines
    bool isMainExecutable = false;
};

// The loaded objects in the dynamic loader's order (the executable first). Allocates and
// takes the loader's lock: not for signal handlers.
std::vector<LoadedImage> loadedImages();

// Upper-case hex of every byte.
std::string buildIdText(const unsigned char* bytes, std::size_t size);
// The architecture name of an ELF e_machine value.
std::optional<std::string> architectureName(unsigned machine);

} // namespace platform
