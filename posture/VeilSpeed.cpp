#include "posture/VeilSpeed.h"

#include <array>

namespace nulva {

namespace {

constexpr std::array allVeilSpeeds{
    VeilSpeed::gentle,
    VeilSpeed::normal,
    VeilSpeed::firm,
};

} // namespace

std::string_view rawValue(VeilSpeed value)
{
    switch (value) {
    case VeilSpeed::gentle:
        return "gentle";
    case VeilSpeed::normal:
        return "normal";
    case VeilSpeed::firm:
        return "firm";
    }
    return {};
}

template<>
std::optional<VeilSpeed> fromRaw<VeilSpeed>(std::string_view raw)
{
    for (VeilSpeed value : allVeilSpeeds) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

template<>
std::span<const VeilSpeed> allCases<VeilSpeed>()
{
    return allVeilSpeeds;
}

} // namespace nulva
