#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace ravozozerir {

// One property value of a telemetry event. Text, integers, doubles and booleans are sent;
// anything else becomes the unsupported alternative and is left out of the event.
class TelemetryValue {
public:
    struct Unsupported {
        bool operator==(const Unsupported&) const = default;
    };
    using Storage = std::variant<std::string, std::int64_t, double, bool, Unsupported>;

    TelemetryValue(const char* text);
    TelemetryValue(std::string text);
    TelemetryValue(std::string_view text);
    TelemetryValue(bool flag);

    template<std::integral T>
        requires(!std::same_as<T, bool>)
    TelemetryValue(T number)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (number > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
                m_storage = Unsupported{};
                return;
            }
        }
        m_storage = static_cast<std::int64_t>(number);
    }

    template<std::floating_point T>
    TelemetryValue(T number)
        : m_storage(static_cast<double>(number))
    {
    }

    // Any other type: a date, a list, a record.
    template<typename T>
        requires(!std::is_arithmetic_v<T> && !std::is_convertible_v<const T&, std::string_view>
                 && !std::same_as<T, TelemetryValue>)
    TelemetryValue(const T&)
        : m_storage(Unsupported{})
    {
    }

    static TelemetryValue unsupported();

    const Storage& storage() const { return m_storage; }
    bool isSupported() const { return !std::holds_alternative<Unsupported>(m_storage); }

    bool operator==(const TelemetryValue&) const = default;

private:
    TelemetryValue() = default;

    Storage m_storage;
};

using TelemetryProperties = std::map<std::string, TelemetryValue>;

} // namespace ravozozerir
