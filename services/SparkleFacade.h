#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/update/UpdaterPort.h"
#include "services/AppConfig.h"

namespace platform {
class UserDefaults;
}

namespace ravozozerir {

// The update framework's facade: one updater, set up once at launch (automatic checks on
// unless the user chose, a one-day interval, a background check when the last one is over
// four hours old), the user's immediate check, and a silent probe whose answer comes back
// through the facade's own delegate. Main thread.
class SparkleFacade {
public:
    struct ProbeOutcome {
        enum class Kind {
            updateAvailable,
            upToDate,
            failed,
        };
        Kind kind = Kind::failed;
        std::string version;

        static ProbeOutcome updateAvailable(std::string version) { return {Kind::updateAvailable, std::move(version)}; }
        static ProbeOutcome upToDate() { return {Kind::upToDate, {}}; }
        static ProbeOutcome failed() { return {Kind::failed, {}}; }
        bool operator==(const ProbeOutcome&) const = default;
    };
    using UpdaterFactory = std::function<std::shared_ptr<platform::UpdaterPort>(const AppConfig&)>;

    static constexpr const char* automaticChecksKey = "SUEnableAutomaticChecks";
    static constexpr double checkInterval = 86400;
    static constexpr double launchCheckAge = 14400;

    // Never destroyed; its updater reads the feed named by the configuration.
    static SparkleFacade& shared();

    // An updater from factory (null: the appcast updater) and a defaults store (null: the standard one).
    explicit SparkleFacade(UpdaterFactory factory = {}, platform::UserDefaults* defaults = nullptr);
    ~SparkleFacade();
    SparkleFacade(const SparkleFacade&) = delete;
    SparkleFacade& operator=(const SparkleFacade&) = delete;

    // Later calls do nothing.
    void start(const AppConfig& config);
    bool isStarted() const { return m_updater != nullptr; }
    const platform::Logger& logger() const { return m_logger; }
    platform::UpdaterPort* updater() const { return m_updater.get(); }
    // What shows outcomes of the updater's own checks; set before start.
    void setUserDriver(platform::UpdateUserDriver* driver);

    // The updater's interactive check; nothing without an updater.
    void checkForUpdatesNow();
    // Replaces (without calling) a pending completion; without an updater answers failed at once.
    void probe(std::function<void(ProbeOutcome)> completion);
    void cancelProbe();
    // False and ignored without an updater.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);

private:
    class ProbeDelegate;

    void launchCheck();
    void answer(ProbeOutcome outcome);
    platform::UserDefaults& defaults() const;

    UpdaterFactory m_factory;
    platform::UserDefaults* m_defaults;
    platform::Logger m_logger;
    std::unique_ptr<ProbeDelegate> m_probeDelegate;
    platform::UpdateUserDriver* m_userDriver = nullptr;
    std::function<void(ProbeOutcome)> m_probeCompletion;
    std::shared_ptr<platform::UpdaterPort> m_updater;
};

} // namespace ravozozerir
