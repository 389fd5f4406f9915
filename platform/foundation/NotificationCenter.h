#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Notification {
    std::string name;
    std::map<std::string, std::string> userInfo;
};

// Removes its observer when destroyed.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> remove);
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();
    void reset();

private:
    std::function<void()> m_remove;
};

// In-process named notifications. post() delivers synchronously, on the main
// thread, to every observer of the name (in the order they were added); observers
// may add or remove observers while being called.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] ObserverToken addObserver(const std::string& name, Handler handler);
    void post(const Notification& notification);
    void post(const std::string& name) { post(Notification{name, {}}); }

private:
    struct Entry {
        std::uint64_t id;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    std::shared_ptr<std::vector<Entry>> m_entries = std::make_shared<std::vector<Entry>>();
    std::uint64_t m_nextId = 1;
};

} // namespace platform
