/*
 * Stores handlers by rising id and calls them in the order they were added. Each token carries a
 * callback that erases its own entry. Tokens and a running delivery reach the entries through weak
 * pointers, so either may outlast the list.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace platform {

// Observers of one event of a port. Handlers may add or remove observers while being
// called; one removed meanwhile is not called. Main thread only.
template<typename... Args>
class HandlerList {
public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] ObserverToken add(Handler handler)
    {
        const std::uint64_t id = m_state->nextId++;
        m_state->entries[id] = std::make_shared<Handler>(std::move(handler));
        std::weak_ptr<State> weak = m_state;
        return ObserverToken([weak, id] {
            if (auto state = weak.lock())
                state->entries.erase(id);
        });
    }

    void deliver(Args... args)
    {
        // Shares ownership of the handlers, so one that removes itself is not destroyed while it
        // runs; those added meanwhile wait for the next delivery.
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> snapshot(m_state->entries.begin(),
                                                                                   m_state->entries.end());
        std::weak_ptr<State> weak = m_state;
        for (auto& [id, handler] : snapshot) {
            // Looked up again before each call, as an earlier handler may have destroyed the list.
            auto state = weak.lock();
            if (!state || !state->entries.contains(id))
                continue;
            (*handler)(args...);
        }
    }

    std::size_t size() const { return m_state->entries.size(); }

private:
    struct State {
        std::map<std::uint64_t, std::shared_ptr<Handler>> entries;
        std::uint64_t nextId = 1;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace platform
