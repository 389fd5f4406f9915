#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace ravozozerir {

// A store status other than success (see platform::SecretStatus for the codes).
class KeychainError : public std::exception {
public:
    explicit KeychainError(std::int32_t osStatus);

    std::int32_t osStatus() const { return m_status; }
    const char* what() const noexcept override { return m_text.c_str(); }
    bool operator==(const KeychainError& other) const { return m_status == other.m_status; }

private:
    std::int32_t m_status;
    std::string m_text;
};

} // namespace ravozozerir
