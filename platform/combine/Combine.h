#pragma once

// A small reactive layer: published values, subjects and the operators the services use.
//
// Semantics every service relies on:
// - subscribing to a Published delivers its current value at once, synchronously;
// - every assignment is delivered synchronously, equal values too (no hidden de-duplication);
// - a subscriber may publish, subscribe or cancel (itself or others) while being called;
// - a cancelled subscription receives nothing more, not even work already queued by receiveOnMain.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace platform {

// The value of value-less events.
struct Unit {
    bool operator==(const Unit&) const = default;
};

// Ends a subscription when cancelled or destroyed.
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    AnyCancellable(AnyCancellable&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr))
    {
    }
    AnyCancellable& operator=(AnyCancellable&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    ~AnyCancellable() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }
    void store(std::vector<AnyCancellable>& set) { set.push_back(std::move(*this)); }

private:
    std::function<void()> m_cancel;
};

namespace detail {

// The subscribers of one source. Delivery walks the list by index so that subscribers
// added meanwhile wait for the next value and removed ones are skipped; removal is
// lazy while any delivery is running.
template<class T>
class SubscriberList : public std::enable_shared_from_this<SubscriberList<T>> {
public:
    using Receiver = std::function<void(const T&)>;

    std::uint64_t add(Receiver receiver)
    {
        const std::uint64_t id = m_nextId++;
        m_entries.push_back(Entry{id, std::make_shared<Receiver>(std::move(receiver))});
        return id;
    }

    void remove(std::uint64_t id)
    {
        for (auto& entry : m_entries) {
            if (entry.id == id && entry.receiver) {
                // Keep the receiver alive until this call returns: it may be running now.
                auto dying = std::move(entry.receiver);
                entry.receiver.reset();
                m_hasDead = true;
                break;
            }
        }
        compact();
    }

    void send(const T& value)
    {
        auto self = this->shared_from_this();
        ++m_depth;
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count && i < m_entries.size(); ++i) {
            std::shared_ptr<Receiver> receiver = m_entries[i].receiver;
            if (receiver)
                (*receiver)(value);
        }
        --m_depth;
        compact();
    }

    bool empty() const { return m_entries.empty(); }

    std::size_t count() const
    {
        std::size_t n = 0;
        for (const auto& entry : m_entries)
            n += entry.receiver ? 1 : 0;
        return n;
    }

    // Delivers value to one subscriber only (the current value on subscribe).
    void sendTo(std::uint64_t id, const T& value)
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].id == id) {
                std::shared_ptr<Receiver> receiver = m_entries[i].receiver;
                if (receiver) {
                    auto self = this->shared_from_this();
                    ++m_depth;
                    (*receiver)(value);
                    --m_depth;
                    compact();
                }
                return;
            }
        }
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Receiver> receiver;
    };

    void compact()
    {
        if (m_depth > 0 || !m_hasDead)
            return;
        std::erase_if(m_entries, [](const Entry& entry) { return !entry.receiver; });
        m_hasDead = false;
    }

    std::vector<Entry> m_entries;
    std::uint64_t m_nextId = 1;
    int m_depth = 0;
    bool m_hasDead = false;
};

template<class T>
AnyCancellable makeCancellable(const std::shared_ptr<SubscriberList<T>>& list, std::uint64_t id)
{
    std::weak_ptr<SubscriberList<T>> weak = list;
    return AnyCancellable([weak, id] {
        if (auto strong = weak.lock())
            strong->remove(id);
    });
}

} // namespace detail

template<class T>
class Publisher;

template<class T>
struct IsPublisher : std::false_type {};
template<class T>
struct IsPublisher<Publisher<T>> : std::true_type {};

// A stream of values that can be subscribed to; operators return new publishers.
// Each subscription through an operator chain has its own operator state.
template<class T>
class Publisher {
public:
    using Output = T;
    using Receiver = std::function<void(const T&)>;
    using SubscribeFn = std::function<AnyCancellable(Receiver)>;

    Publisher() = default;
    explicit Publisher(SubscribeFn subscribe)
        : m_subscribe(std::move(subscribe))
    {
    }

    [[nodiscard]] AnyCancellable sink(Receiver receiver) const
    {
        if (!m_subscribe)
            return {};
        return m_subscribe(std::move(receiver));
    }

    template<class F>
    auto map(F transform) const
    {
        using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
        auto source = *this;
        return Publisher<R>([source, transform](typename Publisher<R>::Receiver receiver) {
            return source.sink([transform, receiver](const T& value) { receiver(transform(value)); });
        });
    }

    template<class F>
    Publisher<T> filter(F predicate) const
    {
        auto source = *this;
        return Publisher<T>([source, predicate](Receiver receiver) {
            return source.sink([predicate, receiver](const T& value) {
                if (predicate(value))
                    receiver(value);
            });
        });
    }

    // transform returns std::optional<R>; empty results are dropped.
    template<class F>
    auto compactMap(F transform) const
    {
        using Opt = std::decay_t<std::invoke_result_t<F&, const T&>>;
        using R = typename Opt::value_type;
        auto source = *this;
        return Publisher<R>([source, transform](typename Publisher<R>::Receiver receiver) {
            return source.sink([transform, receiver](const T& value) {
                Opt result = transform(value);
                if (result)
                    receiver(*result);
            });
        });
    }

    Publisher<T> removeDuplicates() const
    {
        auto source = *this;
        return Publisher<T>([source](Receiver receiver) {
            auto last = std::make_shared<std::optional<T>>();
            return source.sink([last, receiver](const T& value) {
                if (*last && **last == value)
                    return;
                *last = value;
                receiver(value);
            });
        });
    }

    Publisher<T> dropFirst(int count = 1) const
    {
        auto source = *this;
        return Publisher<T>([source, count](Receiver receiver) {
            auto left = std::make_shared<int>(count);
            return source.sink([left, receiver](const T& value) {
                if (*left > 0) {
                    --*left;
                    return;
                }
                receiver(value);
            });
        });
    }

    // Delivers each value on a later turn of the main run loop; nothing after cancel.
    Publisher<T> receiveOnMain() const
    {
        auto source = *this;
        return Publisher<T>([source](Receiver receiver) {
            auto alive = std::make_shared<bool>(true);
            auto shared = std::make_shared<Receiver>(std::move(receiver));
            std::weak_ptr<bool> weakAlive = alive;
            auto inner = std::make_shared<AnyCancellable>(source.sink([weakAlive, shared](const T& value) {
                RunLoop::main().post([weakAlive, shared, value] {
                    auto flag = weakAlive.lock();
                    if (flag && *flag)
                        (*shared)(value);
                });
            }));
            return AnyCancellable([alive, inner] {
                *alive = false;
                inner->cancel();
            });
        });
    }

    // At most one value per interval on the main run loop. The first value goes out on
    // the next turn; values arriving within the interval are held, and at its end the
    // latest (or the first, when latest is false) goes out and a new interval starts.
    Publisher<T> throttle(double interval, bool latest) const
    {
        auto source = *this;
        return Publisher<T>([source, interval, latest](Receiver receiver) {
            struct State {
                Receiver receiver;
                std::optional<T> held;
                bool windowOpen = false;
                bool alive = true;
                TimerToken timer;
            };
            auto state = std::make_shared<State>();
            state->receiver = std::move(receiver);
            std::weak_ptr<State> weak = state;

            auto openWindow = std::make_shared<std::function<void()>>();
            std::weak_ptr<std::function<void()>> weakOpen = openWindow;
            *openWindow = [weak, weakOpen, interval] {
                auto s = weak.lock();
                if (!s)
                    return;
                s->windowOpen = true;
                s->timer = RunLoop::main().postAfter(interval, [weak, weakOpen] {
                    auto s = weak.lock();
                    if (!s || !s->alive)
                        return;
                    s->windowOpen = false;
                    if (s->held) {
                        T value = std::move(*s->held);
                        s->held.reset();
                        if (auto open = weakOpen.lock())
                            (*open)();
                        s->receiver(value);
                    }
                });
            };

            auto inner = std::make_shared<AnyCancellable>(source.sink([weak, openWindow, latest](const T& value) {
                auto s = weak.lock();
                if (!s || !s->alive)
                    return;
                if (s->windowOpen) {
                    if (latest || !s->held)
                        s->held = value;
                    return;
                }
                (*openWindow)();
                RunLoop::main().post([weak, value] {
                    auto s = weak.lock();
                    if (s && s->alive)
                        s->receiver(value);
                });
            }));
            return AnyCancellable([state, inner, openWindow] {
                state->alive = false;
                state->timer.cancel();
                inner->cancel();
            });
        });
    }

    // Delivers a value once no newer one arrived for interval seconds.
    Publisher<T> debounce(double interval) const
    {
        auto source = *this;
        return Publisher<T>([source, interval](Receiver receiver) {
            struct State {
                Receiver receiver;
                std::optional<T> pending;
                bool alive = true;
                TimerToken timer;
            };
            auto state = std::make_shared<State>();
            state->receiver = std::move(receiver);
            std::weak_ptr<State> weak = state;
            auto inner = std::make_shared<AnyCancellable>(source.sink([weak, interval](const T& value) {
                auto s = weak.lock();
                if (!s || !s->alive)
                    return;
                s->pending = value;
                s->timer = RunLoop::main().postAfter(interval, [weak] {
                    auto s = weak.lock();
                    if (!s || !s->alive || !s->pending)
                        return;
                    T out = std::move(*s->pending);
                    s->pending.reset();
                    s->receiver(out);
                });
            }));
            return AnyCancellable([state, inner] {
                state->alive = false;
                state->timer.cancel();
                inner->cancel();
            });
        });
    }

private:
    SubscribeFn m_subscribe;
};

// A value that tells its subscribers of every assignment.
template<class T>
class Published {
public:
    Published()
        : Published(T{})
    {
    }
    explicit Published(T initial)
        : m_state(std::make_shared<State>())
    {
        m_state->value = std::move(initial);
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return m_state->value; }
    const T& operator*() const { return m_state->value; }
    const T* operator->() const { return &m_state->value; }

    // Stores value, then delivers it to every subscriber.
    void set(T value)
    {
        m_state->value = std::move(value);
        deliver();
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    // Changes the value in place, then delivers it.
    template<class F>
    void modify(F&& change)
    {
        change(m_state->value);
        deliver();
    }

    Publisher<T> publisher() const
    {
        std::weak_ptr<State> weak = m_state;
        return Publisher<T>([weak](typename Publisher<T>::Receiver receiver) {
            auto state = weak.lock();
            if (!state)
                return AnyCancellable();
            const std::uint64_t id = state->subscribers->add(std::move(receiver));
            AnyCancellable cancellable = detail::makeCancellable(state->subscribers, id);
            // The current value, at once; copied so that a re-entrant assignment cannot alter it.
            T current = state->value;
            state->subscribers->sendTo(id, current);
            return cancellable;
        });
    }

    [[nodiscard]] AnyCancellable sink(typename Publisher<T>::Receiver receiver) const
    {
        return publisher().sink(std::move(receiver));
    }

    std::size_t subscriberCount() const { return m_state->subscribers->count(); }

private:
    struct State {
        T value{};
        std::shared_ptr<detail::SubscriberList<T>> subscribers = std::make_shared<detail::SubscriberList<T>>();
    };

    void deliver()
    {
        if (m_state->subscribers->empty())
            return;
        // Each delivery carries its own copy: a subscriber that assigns again while being
        // called must not change what the remaining subscribers of this round receive.
        auto state = m_state;
        T copy = state->value;
        state->subscribers->send(copy);
    }

    std::shared_ptr<State> m_state;
};

// Events without a current value.
template<class T>
class PassthroughSubject {
public:
    PassthroughSubject() = default;
    PassthroughSubject(const PassthroughSubject&) = delete;
    PassthroughSubject& operator=(const PassthroughSubject&) = delete;

    void send(const T& value)
    {
        auto subscribers = m_subscribers;
        subscribers->send(value);
    }

    Publisher<T> publisher() const
    {
        std::weak_ptr<detail::SubscriberList<T>> weak = m_subscribers;
        return Publisher<T>([weak](typename Publisher<T>::Receiver receiver) {
            auto list = weak.lock();
            if (!list)
                return AnyCancellable();
            const std::uint64_t id = list->add(std::move(receiver));
            return detail::makeCancellable(list, id);
        });
    }

    [[nodiscard]] AnyCancellable sink(typename Publisher<T>::Receiver receiver) const
    {
        return publisher().sink(std::move(receiver));
    }

    std::size_t subscriberCount() const { return m_subscribers->count(); }

private:
    std::shared_ptr<detail::SubscriberList<T>> m_subscribers = std::make_shared<detail::SubscriberList<T>>();
};

namespace detail {

template<class... Ts, std::size_t... I>
AnyCancellable combineLatestSubscribe(const std::tuple<Publisher<Ts>...>& sources,
    std::function<void(const std::tuple<Ts...>&)> receiver, std::index_sequence<I...>)
{
    struct State {
        std::tuple<std::optional<Ts>...> latest;
        std::function<void(const std::tuple<Ts...>&)> receiver;
        bool alive = true;
    };
    auto state = std::make_shared<State>();
    state->receiver = std::move(receiver);
    std::weak_ptr<State> weak = state;
    auto cancellables = std::make_shared<std::vector<AnyCancellable>>();
    (cancellables->push_back(std::get<I>(sources).sink([weak](const auto& value) {
        auto s = weak.lock();
        if (!s || !s->alive)
            return;
        std::get<I>(s->latest) = value;
        if ((std::get<I>(s->latest).has_value() && ...)) {
            std::tuple<Ts...> combined(*std::get<I>(s->latest)...);
            s->receiver(combined);
        }
    })),
        ...);
    return AnyCancellable([state, cancellables] {
        state->alive = false;
        for (auto& c : *cancellables)
            c.cancel();
    });
}

} // namespace detail

// Emits a tuple of the latest values once every source has produced one, then on
// every value of any source.
template<class... Ts>
Publisher<std::tuple<Ts...>> combineLatest(const Publisher<Ts>&... sources)
{
    static_assert(sizeof...(Ts) >= 2 && sizeof...(Ts) <= 4, "combineLatest takes 2 to 4 publishers");
    std::tuple<Publisher<Ts>...> all(sources...);
    return Publisher<std::tuple<Ts...>>([all](std::function<void(const std::tuple<Ts...>&)> receiver) {
        return detail::combineLatestSubscribe(all, std::move(receiver), std::index_sequence_for<Ts...>{});
    });
}

// Values of both sources, as they come.
template<class T>
Publisher<T> merge(const Publisher<T>& a, const Publisher<T>& b)
{
    return Publisher<T>([a, b](typename Publisher<T>::Receiver receiver) {
        auto shared = std::make_shared<typename Publisher<T>::Receiver>(std::move(receiver));
        auto first = std::make_shared<AnyCancellable>(a.sink([shared](const T& v) { (*shared)(v); }));
        auto second = std::make_shared<AnyCancellable>(b.sink([shared](const T& v) { (*shared)(v); }));
        return AnyCancellable([first, second] {
            first->cancel();
            second->cancel();
        });
    });
}

} // namespace platform
