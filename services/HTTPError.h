#pragma once

#include <exception>

namespace ravozozerir {

// The failures of the HTTP client. status is for callers that reject a response by its
// code; the client itself throws only transport and invalidResponse.
class HTTPError : public std::exception {
public:
    enum class Kind {
        status,
        transport,
        invalidResponse,
    };

    static HTTPError status(int code);
    static HTTPError transport();
    static HTTPError invalidResponse();

    Kind kind() const { return m_kind; }
    // The status code; 0 for the other kinds.
    int code() const { return m_code; }

    bool operator==(const HTTPError& other) const;
    const char* what() const noexcept override;

private:
    HTTPError(Kind kind, int code);

    Kind m_kind;
    int m_code;
};

} // namespace ravozozerir
