#pragma once

#include <exception>
#include <string>

namespace ravozozerir {

// A failed change of the login item, with a description for the user.
class LaunchAtLoginError : public std::exception {
public:
    enum class Kind {
        failed,
        requiresApproval,
        notFound,
    };

    static LaunchAtLoginError failed(std::string message);
    static LaunchAtLoginError requiresApproval();
    static LaunchAtLoginError notFound();

    Kind kind() const { return m_kind; }
    // failed: its message; the others: their fixed texts.
    const std::string& localizedDescription() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

    // failed errors compare their messages.
    bool operator==(const LaunchAtLoginError& other) const;

private:
    LaunchAtLoginError(Kind kind, std::string description);

    Kind m_kind;
    std::string m_description;
};

} // namespace ravozozerir
