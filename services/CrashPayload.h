#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/BinaryImage.h"

namespace ravozozerir {

// One crash report. Absent optionals are left out of the JSON, never written as null.
struct CrashPayload {
    enum class Kind {
        exception,
        signal,
    };

    static constexpr std::size_t maxFrames = 64;
    static constexpr std::size_t maxBinaryImages = 256;

    std::string slug;
    std::string version;
    std::string build;
    std::string osVersion;
    std::string installId;
    Kind kind = Kind::signal;
    std::optional<std::int32_t> signal;
    std::optional<std::string> exception;
    std::vector<std::string> frames;
    std::int64_t occurredAt = 0;
    std::optional<std::vector<std::uint64_t>> returnAddresses;
    std::optional<std::vector<BinaryImage>> binaryImages;
    std::optional<std::string> buildUuid;
    std::optional<std::string> threadName;
    std::optional<std::string> queueLabel;
    std::optional<std::int64_t> appUptimeMs;
    std::optional<std::string> deviceModel;
    std::optional<std::string> osBuild;
    std::optional<double> usedMemoryMB;
    std::optional<double> freeMemoryMB;
    std::optional<std::string> thermalState;
    std::optional<std::string> locale;

    // nullopt when the payload cannot be written faithfully (text that is not UTF-8, a
    // memory figure that is not finite).
    std::optional<std::string> encode() const;
    // Strict: required keys with their types; null counts as absent for optionals.
    static std::optional<CrashPayload> decode(std::string_view json);

    bool operator==(const CrashPayload&) const = default;
};

std::string_view rawValue(CrashPayload::Kind kind);

} // namespace ravozozerir
