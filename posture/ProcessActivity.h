#pragma once

#include <cstdint>
#include <string>

namespace nulva {

// Tells the system that the process is doing work the user asked for, for as long as the
// object lives. Linux has no such notion (no app nap), and a logind inhibitor would block the
// idle sleep that these activities allow: the begin and end are only recorded.
class ProcessActivity {
public:
    // User initiated, allowing idle system sleep.
    static constexpr std::uint64_t userInitiatedAllowingIdleSystemSleep = 0x00EFFFFF;

    ProcessActivity(std::uint64_t options, std::string reason);
    ~ProcessActivity();

    ProcessActivity(const ProcessActivity&) = delete;
    ProcessActivity& operator=(const ProcessActivity&) = delete;

    std::uint64_t options() const { return m_options; }
    const std::string& reason() const { return m_reason; }

    // The record: activities begun and ended in this process so far.
    static int begun();
    static int ended();
    static int active() { return begun() - ended(); }

private:
    std::uint64_t m_options;
    std::string m_reason;
};

} // namespace nulva
