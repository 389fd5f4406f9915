/*
 * Delivers named notifications to handlers kept in one shared vector. addObserver appends an entry
 * and returns a token whose callable erases it by id; post walks a snapshot of the matching
 * entries and checks each one again before calling it. Nothing here locks.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace platform {

ObserverToken::ObserverToken(std::function<void()> remove)
    : m_remove(std::move(remove))
{
}

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_remove(std::exchange(other.m_remove, nullptr))
{
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        // The old observer is removed first; overwriting its callable without running it would
        // leave that observer registered for good.
        reset();
        m_remove = std::exchange(other.m_remove, nullptr);
    }
    return *this;
}

ObserverToken::~ObserverToken()
{
    reset();
}

void ObserverToken::reset()
{
    // Emptied before the call, so a second or nested reset finds nothing to run.
    if (auto remove = std::exchange(m_remove, nullptr))
        remove();
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const std::string& name, Handler handler)
{
    const std::uint64_t id = m_nextId++;
    m_entries->push_back(Entry{id, name, std::make_shared<Handler>(std::move(handler))});

    // Weak, so a token that outlives its centre removes nothing.
    std::weak_ptr<std::vector<Entry>> weakEntries = m_entries;
    return ObserverToken([weakEntries, id] {
        auto entries = weakEntries.lock();
        if (!entries)
            return;
        auto it = std::find_if(entries->begin(), entries->end(), [id](const Entry& entry) { return entry.id == id; });
        if (it != entries->end())
            entries->erase(it);
    });
}

void NotificationCenter::post(const Notification& notification)
{
    // Entries stay in ascending id order, which the lookup below relies on.
    const auto entries = m_entries;
    // Handlers may change the vector, so the loop below runs over a copy. The shared pointer keeps
    // a handler alive while it removes itself; observers added meanwhile wait for the next post.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> snapshot;
    for (const auto& entry : *entries) {
        if (entry.name == notification.name)
            snapshot.emplace_back(entry.id, entry.handler);
    }

    for (const auto& [id, handler] : snapshot) {
        // With ids 1, 2, 3, if handler 1 removes 2, the search for 2 lands on 3 and the call is
        // skipped.
        const auto it = std::lower_bound(entries->begin(), entries->end(), id,
                                         [](const Entry& entry, std::uint64_t value) { return entry.id < value; });
        const bool stillObserving = it != entries->end() && it->id == id;
        if (stillObserving && *handler)
            (*handler)(notification);
    }
}

} // namespace platform
