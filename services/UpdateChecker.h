#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"
#include "services/SparkleFacade.h"

namespace ravozozerir {

// The update state the interface shows: a probe through the facade guarded by a 20 s
// run-loop timer, or an outcome forced by "QVL_UPDATE_PROBE_STUB". Main thread.
class UpdateChecker {
public:
    struct State {
        enum class Kind {
            upToDate,
            updateAvailable,
            idle,
            checking,
            failed,
        };
        Kind kind = Kind::idle;
        // The version of upToDate and updateAvailable.
        std::string version;

        static State upToDate(std::string version) { return {Kind::upToDate, std::move(version)}; }
        static State updateAvailable(std::string version) { return {Kind::updateAvailable, std::move(version)}; }
        static State idle() { return {Kind::idle, {}}; }
        static State checking() { return {Kind::checking, {}}; }
        static State failed() { return {Kind::failed, {}}; }
        bool operator==(const State&) const = default;
    };
    // Reads a variable of the process environment, at each use.
    using Environment = std::function<std::optional<std::string>(const std::string&)>;

    static constexpr const char* stubVariable = "QVL_UPDATE_PROBE_STUB";
    static constexpr double probeTimeout = 20;

    // Over SparkleFacade::shared() and the process environment. Never destroyed.
    static UpdateChecker& shared();

    // environment null: the process environment; currentVersion null: AppVersion::current.
    explicit UpdateChecker(SparkleFacade& facade, Environment environment = {},
                           std::function<std::string()> currentVersion = {});
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    const platform::Published<State>& state() const { return m_state; }
    // Whether a check can tell anything: the facade has an updater (a feed is configured), or
    // the stub variable forces the outcome. Without either the interface offers no check.
    bool isAvailable() const;

    void check();
    // Hands over to the updater's interactive check; the probe under way is dropped too.
    void checkForUpdatesNow();
    void cancel();

private:
    SparkleFacade& m_facade;
    Environment m_environment;
    std::function<std::string()> m_currentVersion;
    platform::Published<State> m_state{State::idle()};
    platform::TimerToken m_probeTimeout;
    platform::Lifetime m_lifetime;
};

namespace UpdateChecks {
// The facade's interactive check.
void checkForUpdatesNow();
} // namespace UpdateChecks

} // namespace ravozozerir
