/*
 * Builds the text, flag and unsupported alternatives; the header's templates convert numbers.
 */
#include "services/TelemetryValue.h"

namespace ravozozerir {

// A null pointer becomes empty text, as std::string must not be built from null.
TelemetryValue::TelemetryValue(const char* text)
    : m_storage(text ? std::string(text) : std::string())
{
}

TelemetryValue::TelemetryValue(std::string text)
    : m_storage(std::move(text))
{
}

TelemetryValue::TelemetryValue(std::string_view text)
    : m_storage(std::string(text))
{
}

TelemetryValue::TelemetryValue(bool flag)
    : m_storage(flag)
{
}

TelemetryValue TelemetryValue::unsupported()
{
    TelemetryValue value;
    value.m_storage = Unsupported{};
    return value;
}

} // namespace ravozozerir
