#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Mouse-button presses delivered to other applications. Main thread only.
class GlobalClickMonitor {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void()>;

    virtual ~GlobalClickMonitor() = default;

    // The installed monitor, or one that never gives a token.
    static GlobalClickMonitor& shared();
    static GlobalClickMonitor* setShared(GlobalClickMonitor* monitor);

    // nullopt when presses cannot be watched here.
    virtual std::optional<Token> addMonitor(Handler handler) = 0;
    virtual void removeMonitor(Token token) = 0;
};

} // namespace platform
