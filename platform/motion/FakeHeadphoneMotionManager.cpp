/*
 * Stands in for a headphone sensor by storing what its user registers and calling it back on
 * request. Motion and errors go through emitUpdate to the handler of the running stream,
 * connection reports go to the delegate, and counters record the calls. The mutex covers only the
 * delegate and its assignment count.
 */
#include "platform/motion/FakeHeadphoneMotionManager.h"

namespace platform {

FakeHeadphoneMotionManager::FakeHeadphoneMotionManager(int authorizationStatus)
    : m_status(authorizationStatus)
{
}

int FakeHeadphoneMotionManager::authorizationStatus() const
{
    ++m_authorizationReads;
    return m_status;
}

void FakeHeadphoneMotionManager::setDelegate(HeadphoneMotionManagerDelegate* delegate)
{
    // Reports hold this lock during their callback, so this waits for a running one to finish;
    // afterwards the old delegate gets no more.
    std::lock_guard lock(m_delegateMutex);
    m_delegate = delegate;
    ++m_delegateAssignments;
}

HeadphoneMotionManagerDelegate* FakeHeadphoneMotionManager::delegate() const
{
    std::lock_guard lock(m_delegateMutex);
    return m_delegate;
}

int FakeHeadphoneMotionManager::delegateAssignments() const
{
    std::lock_guard lock(m_delegateMutex);
    return m_delegateAssignments;
}

void FakeHeadphoneMotionManager::startConnectionStatusUpdates()
{
    // Only recorded: reportConnected and reportDisconnected look at the delegate alone, not at
    // this flag.
    m_connectionUpdates = true;
    ++m_connectionStarts;
}

void FakeHeadphoneMotionManager::stopConnectionStatusUpdates()
{
    m_connectionUpdates = false;
    ++m_connectionStops;
}

bool FakeHeadphoneMotionManager::isDeviceMotionAvailable() const
{
    return m_available;
}

void FakeHeadphoneMotionManager::startDeviceMotionUpdates(MotionHandler handler)
{
    // Copied first, because the next line moves the argument away.
    m_handler = handler;
    m_lastHandler = std::move(handler);
    ++m_streamStarts;
}

void FakeHeadphoneMotionManager::stopDeviceMotionUpdates()
{
    m_handler = nullptr;
    ++m_streamStops;
}

bool FakeHeadphoneMotionManager::emitMotion(const DeviceMotion& motion)
{
    return emitUpdate(motion, std::nullopt);
}

bool FakeHeadphoneMotionManager::emitError(const std::string& description)
{
    return emitUpdate(std::nullopt, description);
}

bool FakeHeadphoneMotionManager::emitUpdate(const std::optional<DeviceMotion>& motion,
    const std::optional<std::string>& error)
{
    if (!m_handler)
        return false;
    // A copy: the handler may stop or restart the stream while it runs.
    MotionHandler handler = m_handler;
    handler(motion, error);
    return true;
}

bool FakeHeadphoneMotionManager::reportConnected()
{
    // Held across the callback, and the mutex is not recursive: the delegate must not call
    // setDelegate, delegate or delegateAssignments from inside it.
    std::lock_guard lock(m_delegateMutex);
    if (!m_delegate)
        return false;
    m_delegate->headphoneMotionManagerDidConnect();
    return true;
}

bool FakeHeadphoneMotionManager::reportDisconnected()
{
    std::lock_guard lock(m_delegateMutex);
    if (!m_delegate)
        return false;
    m_delegate->headphoneMotionManagerDidDisconnect();
    return true;
}

} // namespace platform
