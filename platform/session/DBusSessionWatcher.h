#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/session/SessionCondition.h"

struct sd_bus;

namespace platform {

// Follows logind on the system bus (PrepareForSleep; this session's Lock, Unlock, LockedHint
// and Active) and the screen saver's ActiveChanged on the session bus, on a thread of its
// own. It reads the current lock, session and screen-saver state when it starts, then each
// change; every report reaches the main run loop. A missing bus is logged once and leaves
// its conditions unknown.
class DBusSessionWatcher {
public:
    using Report = std::function<void(SessionCondition condition, bool value)>;

    // report runs on the main run loop.
    explicit DBusSessionWatcher(Report report);
    ~DBusSessionWatcher();

    DBusSessionWatcher(const DBusSessionWatcher&) = delete;
    DBusSessionWatcher& operator=(const DBusSessionWatcher&) = delete;

    // The subscriptions are in place and the starting state was read.
    bool isWatching() const { return m_watching.load(); }

private:
    void run();
    void watchLogind(sd_bus* bus);
    void watchScreenSaver(sd_bus* bus);
    std::optional<std::string> sessionPath(sd_bus* bus);
    void readSessionState(sd_bus* bus);
    void report(SessionCondition condition, bool value);

    // The sd-bus signal handlers.
    struct Handlers;
    friend struct Handlers;

    Report m_report;
    Logger m_log;
    int m_stopFd = -1;
    std::string m_sessionPath;
    std::atomic<bool> m_watching{false};
    std::thread m_thread;
};

} // namespace platform
