/*
 * Keeps the process arguments in one static vector, empty until setArguments replaces it, and
 * looks environment variables up afresh on each call.
 */
#include "platform/foundation/ProcessInfo.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

std::vector<std::string>& storedArguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

const std::vector<std::string>& ProcessInfo::arguments()
{
    return storedArguments();
}

void ProcessInfo::setArguments(std::vector<std::string> arguments)
{
    storedArguments() = std::move(arguments);
}

bool ProcessInfo::hasArgument(const std::string& argument)
{
    const auto& arguments = storedArguments();
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

// A variable set to nothing gives an empty string, which differs from the nullopt of an unset one.
std::optional<std::string> ProcessInfo::environment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace platform
