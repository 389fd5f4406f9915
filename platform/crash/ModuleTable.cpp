/*
 * Copies the address ranges and names of loaded objects into a fixed array, then turns a return
 * address into one line of text by searching that array. The constructor handles the heap-backed
 * strings and so belongs ahead of a crash; formatFrame reads just the table and its arguments,
 * with SignalSafe making the digits.
 */
#include "platform/crash/ModuleTable.h"

#include <cstring>

#include "platform/crash/SignalSafe.h"

namespace platform {

ModuleTable::ModuleTable(const std::vector<LoadedImage>& images)
{
    for (const auto& image : images) {
        if (m_count == capacity)
            break;
        if (image.end <= image.start)
            continue;
        Entry& entry = m_entries[m_count++];
        entry.start = image.start;
        entry.end = image.end;
        // Offsets count from the ELF header; the lowest mapped address stands in when the header
        // isn't mapped.
        entry.base = image.headerAddress ? image.headerAddress : image.start;
        const std::string& name = image.name.empty() ? image.path : image.name;
        // Copies at most 95 bytes into a zeroed array, so a longer name is cut but still ends in
        // NUL.
        std::strncpy(entry.name, name.empty() ? "???" : name.c_str(), nameBytes - 1);
    }
}

std::size_t ModuleTable::formatFrame(char* out, std::size_t capacity, int index, std::uint64_t address) const
{
    const Entry* module = nullptr;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (address >= m_entries[i].start && address < m_entries[i].end) {
            module = &m_entries[i];
            break;
        }
    }
    const char* name = module ? module->name : "???";
    const std::size_t nameLength = SignalSafe::length(name);

    std::size_t at = 0;
    bool fits = true;
    const auto put = [&](const char* text, std::size_t size) {
        // Here capacity is the parameter, not the class constant. Once one piece doesn't fit, the
        // later ones are dropped too, and the result is 0 even though out may hold a partial line.
        if (!fits || size > capacity - at) {
            fits = false;
            return;
        }
        std::memcpy(out + at, text, size);
        at += size;
    };
    char number[24];
    put(number, SignalSafe::formatSigned(number, sizeof number, index));
    put(" ", 1);
    put(name, nameLength);
    put(" 0x", 3);
    put(number, SignalSafe::formatHex(number, sizeof number, address, 16, false));
    put(" ", 1);
    put(name, nameLength);
    // With base 0x1000, address 0x1234 in module app at index 0 gives "0 app 0x0000000000001234
    // app+0x234"; an unknown address gets no offset.
    if (module) {
        put("+0x", 3);
        put(number, SignalSafe::formatHex(number, sizeof number, address - module->base, 1, false));
    }
    return fits ? at : 0;
}

} // namespace platform
