/*
 * Wires the services together at launch and publishes the result as one immutable State in an
 * atomic slot. bootstrap starts the chosen services, builds the review prompt from callbacks,
 * stores the State, subscribes to the settling of the install identifier and last hands the launch
 * task to an executor. The accessors at the end load the slot and work on the State they got, so
 * they need no lock. Calling them before bootstrap gives an empty result or a placeholder text.
 */
#include "services/Quorvale.h"

#include <atomic>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/net/CurlTransport.h"
#include "services/CrashReporter.h"
#include "services/CurrentLocale.h"
#include "services/ExitGuard.h"
#include "services/HTTPClient.h"
#include "services/InstallID.h"
#include "services/InstallIdentity.h"
#include "services/RemoteConfig.h"
#include "services/SparkleFacade.h"
#include "services/Telemetry.h"

namespace ravozozerir::Quorvale {

namespace {

// Never destroyed: any thread may read it, also during exit.
std::atomic<std::shared_ptr<const State>>& stateSlot()
{
    static auto* slot = new std::atomic<std::shared_ptr<const State>>();
    return *slot;
}

} // namespace

Services Services::program()
{
    ExitGuard::arm();
    Services services;
    services.remoteConfig = &RemoteConfig::shared();
    services.telemetry = &Telemetry::shared();
    services.sparkle = &SparkleFacade::shared();
    services.launchExecutor = platform::WorkerPool::sharedExecutor();
    services.installCrashReporter = [](const AppConfig& config) {
        CrashReporter::install(config);
        return CrashReporter::current();
    };
    services.installId = [](const std::string& bundleId) { return InstallID::current(bundleId); };
    services.whenIdentitySettled = [](const std::string& bundleId, std::function<void(bool)> handler) {
        // Drops the identifier and passes on only whether it changed; handlers read the new one
        // through installId.
        InstallIdentity::program(bundleId).onSettled(
            [handler = std::move(handler)](const std::string&, bool changed) { handler(changed); });
    };
    services.session = platform::CurlTransport::shared();
    services.defaults = &platform::UserDefaults::standard();
    services.localeIdentifier = currentLocaleIdentifier;
    return services;
}

void bootstrap(const AppConfig& config, BootstrapOptions options)
{
    bootstrap(config, options, Services::program());
}

void bootstrap(const AppConfig& config, BootstrapOptions options, const Services& services)
{
    const CrashReporter* reporter = nullptr;
    // With the option off or no installer set, reporter stays null, and both the State and the
    // settling handler below take it as absent.
    if (options.installCrashReporter && services.installCrashReporter)
        reporter = services.installCrashReporter(config);
    if (options.installSparkle && services.sparkle)
        services.sparkle->start(config);
    if (options.installTelemetry && services.telemetry)
        services.telemetry->configure(config);

    // The callbacks below outlive this call, so they capture these pointers by value. A captured
    // reference to services would dangle: the overload above passes a temporary.
    RemoteConfig* remoteConfig = services.remoteConfig;
    Telemetry* telemetry = services.telemetry;
    ReviewPrompt::Dependencies prompt;
    prompt.slug = config.slug;
    prompt.backendBaseURL = config.backendBaseURL;
    prompt.http = HTTPClient(services.session ? services.session : platform::CurlTransport::shared(),
                             config.userAgent());
    prompt.defaults = services.defaults;
    prompt.calendar = platform::Calendar::current();
    prompt.now = [] { return platform::RunLoop::main().now(); };
    // Reads the snapshot at each call instead of keeping a copy, so that settings fetched after
    // launch reach a prompt built before the fetch.
    prompt.settings = [remoteConfig] {
        return remoteConfig ? remoteConfig->snapshot()->effectiveReviewPrompt() : ReviewPrompt::Settings::defaults();
    };
    prompt.installId = [installId = services.installId, bundleId = config.bundleId] {
        return installId ? installId(bundleId) : std::string();
    };
    prompt.track = [telemetry](std::string_view event, const TelemetryProperties& properties) {
        if (telemetry)
            telemetry->track(event, properties);
    };
    prompt.executor = services.launchExecutor;
    auto reviewPrompt = ReviewPrompt::make(std::move(prompt));

    // Stored before the settling handler and the launch task are set going, as either may run
    // inside this call and anything it starts should find the new State.
    stateSlot().store(
        std::make_shared<const State>(State{config, reporter, std::move(reviewPrompt), services.installId}));

    // Without a settling service the handler runs at once with false, so the launch event below is
    // still tracked and the refresh is skipped.
    const auto whenSettled = [settle = services.whenIdentitySettled, bundleId = config.bundleId](
                                 std::function<void(bool)> handler) {
        if (settle)
            settle(bundleId, std::move(handler));
        else
            handler(false);
    };
    // On the main loop (InstallIdentity::onSettled), where telemetry is configured.
    whenSettled([config, options, reporter, telemetry](bool changed) {
        // Unchanged means that the identifier taken by the reporter and telemetry above still
        // holds.
        if (!changed)
            return;
        if (reporter)
            reporter->refreshInstallId();
        if (options.installTelemetry && telemetry)
            telemetry->configure(config);
    });

    // Without an executor the launch task runs in this call, and bootstrap returns only after it.
    auto launch = services.launchExecutor ? services.launchExecutor : std::make_shared<platform::InlineExecutor>();
    launch->execute([config, options, remoteConfig, telemetry, whenSettled, locale = services.localeIdentifier] {
        // configure returns once the cache is read, so the cached switches are in the snapshot
        // before the launch event is tracked.
        if (remoteConfig)
            remoteConfig->configure(config);
        if (options.installTelemetry && telemetry) {
            // With the identifier that stays, not one the keyring is about to replace.
            whenSettled([telemetry, locale](bool) {
                // The locale is read when the event is tracked, not when bootstrap ran.
                telemetry->track("app.launch", TelemetryProperties{{"locale", locale ? locale() : std::string()}});
            });
        }
    });
}

std::shared_ptr<const State> state()
{
    return stateSlot().load();
}

std::optional<AppConfig> config()
{
    // The local pointer keeps this State alive while its config is copied, even if another
    // bootstrap replaces it meanwhile.
    if (auto current = state())
        return current->config;
    return std::nullopt;
}

std::shared_ptr<ReviewPrompt> reviewPrompt()
{
    if (auto current = state())
        return current->reviewPrompt;
    return nullptr;
}

std::string installId()
{
    auto current = state();
    if (!current)
        return "(uninitialised)";
    // A State built from Services without installId has no identity function, so the process-wide
    // InstallID answers.
    return current->identity ? current->identity(current->config.bundleId) : InstallID::current(current->config.bundleId);
}

} // namespace ravozozerir::Quorvale
