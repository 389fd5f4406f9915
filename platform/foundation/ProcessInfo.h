#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The process arguments and environment, read through one place that tests can set.
class ProcessInfo {
public:
    static const std::vector<std::string>& arguments();
    static void setArguments(std::vector<std::string> arguments);
    static bool hasArgument(const std::string& argument);
    static std::optional<std::string> environment(const std::string& name);
};

} // namespace platform
