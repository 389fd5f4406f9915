#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/session/SessionMonitor.h"

namespace platform {

// The observers of a SessionMonitor, with counts for tests. Main thread only.
class SessionObserverList {
public:
    ObserverToken add(SessionEvent event, SessionMonitor::Handler handler);
    // Calls every observer of event; observers may add or remove observers meanwhile.
    void deliver(SessionEvent event);
    // Calls one observer, if it is still registered.
    void deliverTo(std::uint64_t id, SessionEvent event);

    std::size_t count(SessionEvent event) const;
    std::size_t count() const;
    int added() const { return m_state->added; }
    int removed() const { return m_state->removed; }
    // The id the next add() will hand out.
    std::uint64_t nextId() const { return m_state->nextId; }

private:
    struct Entry {
        SessionEvent event;
        std::shared_ptr<SessionMonitor::Handler> handler;
    };
    struct State {
        std::map<std::uint64_t, Entry> entries;
        std::uint64_t nextId = 1;
        int added = 0;
        int removed = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace platform
