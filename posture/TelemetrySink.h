#pragma once

#include <map>
#include <string>
#include <variant>

namespace nulva {

// Where the program's own code sends its usage events ("calibrate", "pause",
// "routine.start"). The app-services library provides the real one; without a sink nothing
// is sent.
class TelemetrySink {
public:
    // Text or a Boolean ("timedOnly").
    using Value = std::variant<std::string, bool>;
    using Properties = std::map<std::string, Value>;

    virtual ~TelemetrySink() = default;
    virtual void track(const std::string& name, const Properties& properties) = 0;
};

} // namespace nulva
