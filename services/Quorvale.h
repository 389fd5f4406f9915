#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Executor.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpTransport.h"
#include "services/AppConfig.h"
#include "services/ReviewPrompt.h"

namespace ravozozerir {

class CrashReporter;
class RemoteConfig;
class SparkleFacade;
class Telemetry;

// The library's entry point at launch.
namespace Quorvale {

struct BootstrapOptions {
    bool installCrashReporter = true;
    bool installSparkle = true;
    bool installTelemetry = true;

    static constexpr BootstrapOptions standard() { return BootstrapOptions{true, true, true}; }
};

// What bootstrap wires together; program() gives the process-wide services.
struct Services {
    RemoteConfig* remoteConfig = nullptr;
    Telemetry* telemetry = nullptr;
    SparkleFacade* sparkle = nullptr;
    // Runs the launch task.
    std::shared_ptr<platform::Executor> launchExecutor;
    // Installs crash capture and returns the reporter.
    std::function<const CrashReporter*(const AppConfig&)> installCrashReporter;
    std::function<std::string(const std::string&)> installId;
    // Runs the handler once the install identifier of a bundle identifier has settled (at once
    // when it has), with whether it changed from what installId gave before; never waits.
    // Unset: nothing is left to settle.
    std::function<void(const std::string&, std::function<void(bool changed)>)> whenIdentitySettled;
    std::shared_ptr<platform::HttpTransport> session;
    platform::UserDefaults* defaults = nullptr;
    std::function<std::string()> localeIdentifier;

    static Services program();
};

// The process-wide state bootstrap publishes; immutable once published.
struct State {
    AppConfig config;
    const CrashReporter* crashReporter = nullptr;
    std::shared_ptr<ReviewPrompt> reviewPrompt;
    // Reads the install identity of a bundle identifier.
    std::function<std::string(const std::string&)> identity;
};

// Crash capture, the updater facade, telemetry and the review prompt in that order, then
// the state, then the launch task (remote configuration, then "app.launch" once the install
// identifier has settled). Crash capture and telemetry take the identifier again when it
// settles to another. Returns without waiting for the network or the keyring. A second call
// builds and publishes a new state. Main thread.
void bootstrap(const AppConfig& config, BootstrapOptions options = BootstrapOptions::standard());
void bootstrap(const AppConfig& config, BootstrapOptions options, const Services& services);

// Any thread, once bootstrap has returned.
std::shared_ptr<const State> state();
std::optional<AppConfig> config();
std::shared_ptr<ReviewPrompt> reviewPrompt();
// The install identity of the bootstrapped bundle identifier; "(uninitialised)" before.
std::string installId();

} // namespace Quorvale

} // namespace ravozozerir
