/*
 * Creates login-item errors through three factories: failed carries the caller's text, the other
 * two a fixed sentence for the user.
 */
#include "services/LaunchAtLoginError.h"

namespace ravozozerir {

LaunchAtLoginError::LaunchAtLoginError(Kind kind, std::string description)
    : m_kind(kind)
    , m_description(std::move(description))
{
}

LaunchAtLoginError LaunchAtLoginError::failed(std::string message)
{
    return LaunchAtLoginError(Kind::failed, std::move(message));
}

LaunchAtLoginError LaunchAtLoginError::requiresApproval()
{
    return LaunchAtLoginError(Kind::requiresApproval, "Open System Settings → Login Items to enable launch at login.");
}

LaunchAtLoginError LaunchAtLoginError::notFound()
{
    return LaunchAtLoginError(Kind::notFound, "Move the app to your Applications folder to launch it at login.");
}

bool LaunchAtLoginError::operator==(const LaunchAtLoginError& other) const
{
    // Text matters only for failed: failed("a") differs from failed("b"), while two notFound
    // errors are equal by kind alone.
    return m_kind == other.m_kind && (m_kind != Kind::failed || m_description == other.m_description);
}

} // namespace ravozozerir
