/*
 * Plays a desktop from values held in memory. Queries return the scripted state, some of them
 * counting the read; activate and quit change it, and activate then calls the observers directly,
 * before it returns.
 */
#include "platform/workspace/FakeWorkspace.h"

#include <algorithm>

namespace platform {

FakeWorkspace::FakeWorkspace(int currentProcessIdentifier)
    : m_pid(currentProcessIdentifier)
{
}

std::optional<RunningApplication> FakeWorkspace::frontmostApplication()
{
    ++m_frontmostReads;
    return m_front;
}

ObserverToken FakeWorkspace::addActivationObserver(Handler handler)
{
    const std::uint64_t id = m_nextId++;
    (*m_observers)[id] = std::make_shared<Handler>(std::move(handler));
    ++m_added;
    std::weak_ptr<std::map<std::uint64_t, std::shared_ptr<Handler>>> weak = m_observers;
    // The token holds the map only weakly, so it may outlive the fake.
    return ObserverToken([weak, id] {
        if (auto observers = weak.lock())
            observers->erase(id);
    });
}

std::vector<RunningApplication> FakeWorkspace::runningApplications(const std::string& bundleIdentifier)
{
    std::vector<RunningApplication> matching;
    for (const auto& application : m_running) {
        if (application.bundleIdentifier == bundleIdentifier)
            matching.push_back(application);
    }
    return matching;
}

std::optional<std::vector<WindowDescription>> FakeWorkspace::onScreenWindows()
{
    ++m_windowListReads;
    return m_windows;
}

void FakeWorkspace::activate(std::optional<RunningApplication> application)
{
    if (application) {
        // Compared by whole value: the same process with another name is added as a second entry.
        const bool known = std::any_of(m_running.begin(), m_running.end(),
            [&](const RunningApplication& running) { return running == *application; });
        if (!known)
            m_running.push_back(*application);
    }
    m_front = std::move(application);
    // Collected first, because a handler may add or remove observers. One removed by an earlier
    // handler fails to lock and is skipped; one added meanwhile waits for the next activation.
    std::vector<std::weak_ptr<Handler>> handlers;
    for (const auto& [id, handler] : *m_observers)
        handlers.push_back(handler);
    for (const auto& weak : handlers) {
        if (auto handler = weak.lock())
            (*handler)();
    }
}

// Drops the application without telling the observers.
void FakeWorkspace::quit(int processIdentifier)
{
    std::erase_if(m_running, [&](const RunningApplication& application) {
        return application.processIdentifier == processIdentifier;
    });
    if (m_front && m_front->processIdentifier == processIdentifier)
        m_front.reset();
}

} // namespace platform
