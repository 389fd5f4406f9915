/*
 * Steps the delegate through launch and quit, with m_phase deciding which requests count. A quit
 * either finishes at once or waits for the delegate's reply, which may also cancel it.
 */
#include "app/Application.h"

#include "app/AppDelegate.h"
#include "platform/foundation/RunLoop.h"

namespace nulva {

Application::Application(std::function<void(int)> exit)
    : m_exit(std::move(exit))
{
}

Application::~Application() = default;

void Application::finishLaunching(std::function<void()> launched)
{
    if (m_delegate)
        m_delegate->applicationWillFinishLaunching();
    // Posted so that the second launch step runs from the main loop, with the launched callback
    // posted after that step. Each checks the phase because a quit may finish in between.
    platform::RunLoop::main().post(m_lifetime.whileAlive([this, launched = std::move(launched)] {
        if (m_phase == Phase::terminated)
            return;
        if (m_delegate)
            m_delegate->applicationDidFinishLaunching();
        if (launched) {
            platform::RunLoop::main().post(m_lifetime.whileAlive([this, launched] {
                if (m_phase != Phase::terminated)
                    launched();
            }));
        }
    }));
}

void Application::terminate()
{
    // A repeated quit request is ignored while a reply is awaited and after termination.
    if (m_phase != Phase::running)
        return;
    const TerminateReply reply = m_delegate ? m_delegate->applicationShouldTerminate() : TerminateReply::now;
    if (reply == TerminateReply::later) {
        m_phase = Phase::waitingForReply;
        return;
    }
    finishTerminating();
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    // Drops a reply nobody waits for, so a late or second one cannot run termination again.
    if (m_phase != Phase::waitingForReply)
        return;
    if (!shouldTerminate) {
        m_phase = Phase::running;
        return;
    }
    finishTerminating();
}

void Application::reopen(bool hasVisibleWindows)
{
    if (m_delegate && m_phase == Phase::running)
        m_delegate->applicationShouldHandleReopen(hasVisibleWindows);
}

void Application::finishTerminating()
{
    // Set before the delegate is told, so a quit request made during its cleanup is ignored.
    m_phase = Phase::terminated;
    if (m_delegate)
        m_delegate->applicationWillTerminate();
    if (m_exit)
        m_exit(0);
}

} // namespace nulva
