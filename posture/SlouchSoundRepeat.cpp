/*
 * Converts the sound repeat setting to raw text and back, and lists its cases.
 */
#include "posture/SlouchSoundRepeat.h"

#include <array>

namespace nulva {

namespace {

// A case missing here would still have a raw value, but fromRaw() could not turn that text back
// into it.
constexpr std::array allSlouchSoundRepeats{
    SlouchSoundRepeat::once,
    SlouchSoundRepeat::everyMinute,
};

} // namespace

std::string_view rawValue(SlouchSoundRepeat value)
{
    switch (value) {
    case SlouchSoundRepeat::once:
        return "once";
    case SlouchSoundRepeat::everyMinute:
        return "everyMinute";
    }
    return {};
}

template<>
std::optional<SlouchSoundRepeat> fromRaw<SlouchSoundRepeat>(std::string_view raw)
{
    for (SlouchSoundRepeat value : allSlouchSoundRepeats) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

template<>
std::span<const SlouchSoundRepeat> allCases<SlouchSoundRepeat>()
{
    // The span points at a constant of static storage, so it stays valid after the return.
    return allSlouchSoundRepeats;
}

} // namespace nulva
