// Day files are read from disk, where anyone may have edited them. The reader must never
// crash, keeps no minute key that names no minute, and whatever it accepts must encode and
// read back unchanged: a day that reads but cannot be written would lose every later save of
// that day.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "posture/DayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto log = nulva::DayFile::decode(bytes);
    if (!log)
        return 0;
    // A key that names no minute never reaches the day.
    for (const auto& [key, bucket] : log->minutes)
        if (!nulva::DayLog::minuteOfKey(key))
            std::abort();
    const auto encoded = nulva::DayFile::encode(*log);
    if (!encoded)
        std::abort();
    const auto again = nulva::DayFile::decode(*encoded);
    if (!again || !(*again == *log))
        std::abort();
    return 0;
}
