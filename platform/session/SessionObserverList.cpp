/*
 * Keeps handlers in one shared state under increasing ids and calls those registered for an event.
 * Tokens hold that state weakly, so one may outlive the list and then does nothing.
 */
#include "platform/session/SessionObserverList.h"

namespace platform {

ObserverToken SessionObserverList::add(SessionEvent event, SessionMonitor::Handler handler)
{
    const std::uint64_t id = m_state->nextId++;
    m_state->entries.emplace(id, Entry{event, std::make_shared<SessionMonitor::Handler>(std::move(handler))});
    ++m_state->added;
    std::weak_ptr<State> weak = m_state;
    return ObserverToken([weak, id] {
        auto state = weak.lock();
        // Only an erase that found the entry counts as a removal.
        if (state && state->entries.erase(id) > 0)
            ++state->removed;
    });
}

void SessionObserverList::deliver(SessionEvent event)
{
    // Handlers may change the map while running, so delivery walks a copy. Weak pointers let a
    // handler removed before its turn be skipped; one added meanwhile waits for the next delivery.
    std::vector<std::weak_ptr<SessionMonitor::Handler>> handlers;
    for (const auto& [id, entry] : m_state->entries) {
        if (entry.event == event)
            handlers.push_back(entry.handler);
    }
    for (const auto& weak : handlers) {
        if (auto handler = weak.lock())
            (*handler)();
    }
}

void SessionObserverList::deliverTo(std::uint64_t id, SessionEvent event)
{
    auto it = m_state->entries.find(id);
    if (it == m_state->entries.end() || it->second.event != event)
        return;
    // This copy keeps the function alive if it removes its own entry.
    auto handler = it->second.handler;
    (*handler)();
}

std::size_t SessionObserverList::count(SessionEvent event) const
{
    std::size_t n = 0;
    for (const auto& [id, entry] : m_state->entries)
        n += entry.event == event ? 1 : 0;
    return n;
}

std::size_t SessionObserverList::count() const
{
    return m_state->entries.size();
}

} // namespace platform
