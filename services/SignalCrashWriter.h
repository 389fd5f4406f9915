#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/crash/ModuleTable.h"

namespace ravozozerir {

// Everything a signal report holds, prepared ahead or read with async-signal-safe calls.
struct SignalReportFields {
    std::string_view slug;
    std::string_view version;
    std::string_view build;
    std::string_view osVersion;
    std::string_view installId;
    int signal = 0;
    std::int64_t occurredAt = 0;
    // The crashing thread's return addresses, innermost first; the first 64 become frames.
    const std::uint64_t* addresses = nullptr;
    std::size_t addressCount = 0;
    const platform::ModuleTable* modules = nullptr;
    // Null when absent.
    const char* buildUuid = nullptr;
    const char* deviceModel = nullptr;
    const char* osBuild = nullptr;
    std::int64_t appUptimeMs = 0;
};

// Writes a signal report as CrashPayload JSON into a fixed buffer, without allocating or
// locking: the writer of the signal handler. Returns the length, 0 when it does not fit.
std::size_t writeSignalReport(char* buffer, std::size_t capacity, const SignalReportFields& fields);

} // namespace ravozozerir
