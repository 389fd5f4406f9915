/*
 * Overrides an environment variable until destruction; overlapping overrides of one name must end
 * in reverse order.
 */
#include "tests/support/ScopedEnv.h"

#include <cstdlib>

namespace nulva::test {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name))
{
    // Copied now, since the change below may invalidate getenv's pointer.
    if (const char* old = std::getenv(m_name.c_str()))
        m_old = old;
    if (value)
        ::setenv(m_name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    // A variable that was empty, not unset, becomes empty again.
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

} // namespace nulva::test
