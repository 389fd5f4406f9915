#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

// Whether an object is still there, for the closures it hands out that capture `this` (run-loop
// posts, timers, observers, subscriptions): one made by whileAlive, or one that checks a watch,
// does nothing once the owner is destroyed or has called end() (first thing in a destructor
// whose tear-down may still call back). Touch the lifetime on the owner's thread only; work
// running elsewhere carries a watch taken there. A watch tells "gone" from "here" and keeps
// nothing alive.
class Lifetime {
public:
    // A copyable view of a lifetime, for closures that test it themselves.
    class Watch {
    public:
        Watch() = default;
        bool isAlive() const { return !m_token.expired(); }
        explicit operator bool() const { return isAlive(); }

        // action, made to do nothing once the lifetime has ended. Arguments pass through; a
        // value it returns is default-constructed when it did not run.
        template<typename Action>
        auto whileAlive(Action action) const
        {
            return [watch = *this, action = std::move(action)](auto&&... args) {
                using Result = std::invoke_result_t<const Action&, decltype(args)...>;
                if (!watch) {
                    if constexpr (std::is_void_v<Result>)
                        return;
                    else
                        return Result{};
                }
                return action(std::forward<decltype(args)>(args)...);
            };
        }

    private:
        friend class Lifetime;
        explicit Watch(std::weak_ptr<const int> token)
            : m_token(std::move(token))
        {
        }
        std::weak_ptr<const int> m_token;
    };

    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // From here on every watch of it says gone.
    void end() noexcept { m_token.reset(); }
    bool isAlive() const { return m_token != nullptr; }
    Watch watch() const { return Watch(m_token); }

    // action, made to do nothing once this lifetime has ended (see Watch::whileAlive).
    template<typename Action>
    auto whileAlive(Action action) const
    {
        return watch().whileAlive(std::move(action));
    }

private:
    std::shared_ptr<const int> m_token = std::make_shared<const int>(0);
};

} // namespace platform
