#pragma once

#include <string>

namespace nulva {

// Why an intent failed, with its localised message.
class NulvaIntentError {
public:
    enum class Kind {
        // The program did not become ready within the wait.
        locked,
        // Calibration was asked without head-motion access.
        noAirPods,
    };

    explicit NulvaIntentError(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    const char* messageKey() const;
    // The message in the interface language.
    std::string localizedMessage() const;

    bool operator==(const NulvaIntentError&) const = default;

private:
    Kind m_kind;
};

} // namespace nulva
