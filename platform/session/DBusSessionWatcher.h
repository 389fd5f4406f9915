#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/session/SessionCondition.h"

namespace platform {

class LoopBus;

// Follows logind on the system bus (PrepareForSleep; this session's Lock, Unlock, LockedHint
// and Active) and the screen saver's ActiveChanged on the session bus. It reads the current
// lock, session and screen-saver state when it starts, then each change. Both buses are
// driven by the main run loop and every call is asynchronous: nothing waits for logind or the
// screen saver. Every report reaches the main run loop on a later turn. A missing bus is
// logged once and leaves its conditions unknown. Main thread only.
class DBusSessionWatcher {
public:
    using Report = std::function<void(SessionCondition condition, bool value)>;

    // report runs on the main run loop.
    explicit DBusSessionWatcher(Report report);
    ~DBusSessionWatcher();

    DBusSessionWatcher(const DBusSessionWatcher&) = delete;
    DBusSessionWatcher& operator=(const DBusSessionWatcher&) = delete;

    // The subscriptions are in place and the starting state was read (or could not be).
    bool isWatching() const { return m_pendingStart == 0; }

private:
    void watchLogind();
    void followSession(const std::string& path);
    void readSessionState();
    void watchScreenSaver();
    void askScreenSaver(std::size_t service);
    void report(SessionCondition condition, bool value);
    // One start-up read is done.
    void started();

    // The sd-bus signal handlers.
    struct Handlers;
    friend struct Handlers;

    Report m_report;
    Logger m_log;
    std::string m_sessionPath;
    std::size_t m_pendingStart = 0;
    Lifetime m_lifetime;
    // After the lifetime: closing a bus answers its pending calls, which must find it ended.
    std::unique_ptr<LoopBus> m_system;
    std::unique_ptr<LoopBus> m_session;
};

} // namespace platform
