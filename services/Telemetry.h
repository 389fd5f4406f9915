#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Executor.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpTransport.h"
#include "services/AppConfig.h"
#include "services/HTTPClient.h"
#include "services/RemoteConfigPayload.h"
#include "services/TelemetryValue.h"

namespace ravozozerir {

// Named events with small property maps, each posted on its own in the background.
// Nothing is queued for later, batched, stored or retried.
class Telemetry {
public:
    struct Dependencies {
        // Where sends run: one job per event.
        std::shared_ptr<platform::Executor> executor;
        std::shared_ptr<platform::HttpTransport> session;
        // The remote payload in force.
        std::function<std::shared_ptr<const RemoteConfigPayload>()> remoteSnapshot;
        // The install identifier of a bundle identifier.
        std::function<std::string(const std::string&)> installId;
    };

    // The program's dependencies: a queue of its own (a send that cannot start soon is dropped),
    // the shared session, RemoteConfig::shared, InstallID.
    Telemetry();
    explicit Telemetry(Dependencies dependencies);
    // Only once no send is in flight (tests); the program's instance is never destroyed.
    ~Telemetry();
    Telemetry(const Telemetry&) = delete;
    Telemetry& operator=(const Telemetry&) = delete;

    // Never destroyed.
    static Telemetry& shared();

    // Keeps the configuration, a client with its user agent, the endpoint and the install
    // identifier (read once, here). A second call replaces them as one value.
    void configure(const AppConfig& config);
    bool isConfigured() const;

    // Any thread; never blocks on the network and never throws. Dropped silently when
    // the remote flag is off, before configure, or when the body cannot be serialised.
    void track(std::string_view event, const TelemetryProperties& properties = {});
    void trackUpdate(std::string_view from, std::string_view to);

    // The five-member body; nullopt when it cannot be serialised faithfully (text that is
    // not UTF-8, a double that is not finite).
    static std::optional<std::string> body(std::string_view slug, std::string_view version,
                                           std::string_view installId, std::string_view event,
                                           const TelemetryProperties& properties);

private:
    // Published once per configure and kept until the instance goes (the program's never
    // does): sends in flight read it without reference counting on the caller's thread.
    struct Configured {
        AppConfig config;
        HTTPClient http;
        std::string endpoint;
        std::string installId;
        platform::Logger logger;
        const Configured* previous = nullptr;
    };

    Dependencies m_dependencies;
    std::atomic<const Configured*> m_configured{nullptr};
};

} // namespace ravozozerir
