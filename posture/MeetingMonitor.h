#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/workspace/Workspace.h"
#include "posture/PostureSettings.h"

namespace nulva {

// Decides whether the user is in a quiet time, in which nudges hold back: a call
// application in front, or a front application with a window covering a whole screen.
class MeetingMonitor {
public:
    class Reason {
    public:
        enum class Kind {
            call,
            fullScreen,
        };

        // name: the call application's display name.
        static Reason call(std::string name);
        static Reason fullScreen();

        Kind kind() const { return m_kind; }
        // The call application's name; empty for full screen.
        const std::string& name() const { return m_name; }
        std::string description() const;

        bool operator==(const Reason&) const = default;

    private:
        Reason(Kind kind, std::string name);

        Kind m_kind;
        std::string m_name;
    };

    static constexpr double pollInterval = 3.0;

    MeetingMonitor(PostureSettings& settings, std::shared_ptr<platform::Workspace> workspace);
    ~MeetingMonitor();

    MeetingMonitor(const MeetingMonitor&) = delete;
    MeetingMonitor& operator=(const MeetingMonitor&) = delete;

    // Absent when not quiet.
    platform::Published<std::optional<Reason>> reason;

    void start();
    void stop();
    bool isStarted() const { return m_timer.isActive(); }

private:
    using Size = std::pair<double, double>;

    void evaluate();
    bool shouldKeepReason();
    bool hasFullScreenWindow(int processIdentifier);
    static bool isFullScreenWindow(const platform::WindowDescription& window, int processIdentifier,
        const std::vector<Size>& sizes);
    void scheduleEvaluate();
    void assignReason(std::optional<Reason> next);
    bool isQuietApp(const std::string& bundleIdentifier) const;

    PostureSettings& m_settings;
    std::shared_ptr<platform::Workspace> m_workspace;
    platform::TimerToken m_timer;
    std::vector<platform::AnyCancellable> m_cancellables;
    std::optional<platform::ObserverToken> m_activationObserver;
    // The last application other than this one seen in front.
    std::optional<std::string> m_quietBundleID;
    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
