/*
 * Converts slouch sound choices to raw text and back, and lists them.
 */
#include "posture/SlouchSoundChoice.h"

#include <array>

namespace nulva {

namespace {

// fromRaw() and allCases() both read this array, so a new choice has to be added here as well as
// in rawValue().
constexpr std::array allSlouchSoundChoices{
    SlouchSoundChoice::voice,
    SlouchSoundChoice::nulvaTone,
};

} // namespace

std::string_view rawValue(SlouchSoundChoice value)
{
    switch (value) {
    case SlouchSoundChoice::voice:
        return "voice";
    case SlouchSoundChoice::nulvaTone:
        return "nulvaTone";
    }
    return {};
}

template<>
std::optional<SlouchSoundChoice> fromRaw<SlouchSoundChoice>(std::string_view raw)
{
    for (SlouchSoundChoice value : allSlouchSoundChoices) {
        // Comparing against rawValue() keeps the two directions in step.
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

template<>
std::span<const SlouchSoundChoice> allCases<SlouchSoundChoice>()
{
    return allSlouchSoundChoices;
}

} // namespace nulva
