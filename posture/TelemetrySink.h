#pragma once

#include <map>
#include <string>

namespace nulva {

// Where the posture core sends its usage events ("calibrate", "pause"). The app-services
// library provides the real one; without a sink nothing is sent.
class TelemetrySink {
public:
    using Properties = std::map<std::string, std::string>;

    virtual ~TelemetrySink() = default;
    virtual void track(const std::string& name, const Properties& properties) = 0;
};

} // namespace nulva
