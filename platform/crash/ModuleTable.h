#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/crash/LoadedImages.h"

namespace platform {

// The address ranges of the loaded objects, copied into fixed storage ahead of time so a
// signal handler can name the module of a return address without the loader's lock.
class ModuleTable {
public:
    ModuleTable() = default;
    explicit ModuleTable(const std::vector<LoadedImage>& images);

    // "<index> <module> 0x<address, 16 hex digits> <module>+0x<offset>"; "???" for an
    // address outside every known module. Returns the length written (no NUL); safe in a
    // signal handler.
    std::size_t formatFrame(char* out, std::size_t capacity, int index, std::uint64_t address) const;

    std::size_t count() const { return m_count; }

private:
    static constexpr std::size_t capacity = 512;
    static constexpr std::size_t nameBytes = 96;

    struct Entry {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t base = 0;
        char name[nameBytes] = {};
    };

    Entry m_entries[capacity];
    std::size_t m_count = 0;
};

} // namespace platform
