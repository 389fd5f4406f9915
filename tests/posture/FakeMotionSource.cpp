/*
 * Counts the calls a client makes and hands it scripted samples and connection reports; a
 * permission set for the platform becomes the known one at the next refresh.
 */
#include "FakeMotionSource.h"

namespace nulva {

void FakeMotionSource::start()
{
    ++starts;
    m_running = true;
}

void FakeMotionSource::stop()
{
    ++stops;
    m_running = false;
}

void FakeMotionSource::restart()
{
    // Leaves the running flag as it was.
    ++restarts;
}

MotionAuthorization FakeMotionSource::refreshAuthorization()
{
    ++refreshes;
    m_authorization = m_platformAuthorization;
    return m_authorization;
}

void FakeMotionSource::setAuthorization(MotionAuthorization value)
{
    m_authorization = value;
    m_platformAuthorization = value;
}

void FakeMotionSource::emit(const MotionSample& sample)
{
    // Without a handler the sample is dropped.
    if (m_onSample)
        m_onSample(sample);
}

void FakeMotionSource::report(bool connected)
{
    if (m_onConnectionChange)
        m_onConnectionChange(connected);
}

} // namespace nulva
