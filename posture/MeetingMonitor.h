#pragma once

#include <memory>
#include <optional>
#include <set>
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

class InstalledApplicationsIndex;
class InstalledApplicationsSource;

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

    // installed: where the entries of the stored ids are found; null matches by the ids alone.
    MeetingMonitor(PostureSettings& settings, std::shared_ptr<platform::Workspace> workspace,
                   InstalledApplicationsSource* installed = nullptr);
    ~MeetingMonitor();

    MeetingMonitor(const MeetingMonitor&) = delete;
    MeetingMonitor& operator=(const MeetingMonitor&) = delete;

    // Absent when not quiet.
    platform::Published<std::optional<Reason>> reason;

    void start();
    void stop();
    bool isStarted() const { return m_timer.isActive(); }

    // True when one of quietApps names application: the stored id, or the StartupWMClass of the
    // installed entry it names, equals the application's identifier or either part of its
    // WM_CLASS, without regard to case. An application without an identifier never is one.
    static bool isQuietApp(const platform::StringList& quietApps, const platform::RunningApplication& application,
                           const InstalledApplicationsIndex* installed);

private:
    using Size = std::pair<double, double>;

    void evaluate();
    bool shouldKeepReason();
    bool hasFullScreenWindow(int processIdentifier);
    static bool isFullScreenWindow(const platform::WindowDescription& window, int processIdentifier,
        const std::vector<Size>& sizes);
    void scheduleEvaluate();
    void assignReason(std::optional<Reason> next);
    bool isQuietApp(const platform::RunningApplication& application) const;

    PostureSettings& m_settings;
    std::shared_ptr<platform::Workspace> m_workspace;
    InstalledApplicationsSource* m_installed;
    platform::TimerToken m_timer;
    std::vector<platform::AnyCancellable> m_cancellables;
    std::optional<platform::ObserverToken> m_activationObserver;
    // The last application other than this one seen in front, with the names it is matched by.
    std::optional<platform::RunningApplication> m_quietApplication;
    // Identifiers seen in front that no quiet app named; bounded, as any window may make one up.
    std::set<std::string> m_seenInFront;
    static constexpr std::size_t maxSeenInFront = 256;
    platform::Logger m_log;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
