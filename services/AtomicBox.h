#pragma once

#include <mutex>
#include <utility>

namespace ravozozerir {

// One value behind its own lock: a read copies it, a write replaces it.
template<typename T>
class AtomicBox {
public:
    explicit AtomicBox(T initial = T())
        : m_storage(std::move(initial))
    {
    }

    T load() const
    {
        std::lock_guard lock(m_lock);
        return m_storage;
    }

    void store(T value)
    {
        std::lock_guard lock(m_lock);
        m_storage = std::move(value);
    }

    // Stores value and returns the one it replaced, in one lock section.
    T exchange(T value)
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_storage, std::move(value));
    }

private:
    mutable std::mutex m_lock;
    T m_storage;
};

} // namespace ravozozerir
