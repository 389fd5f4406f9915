#include "services/Telemetry.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonDepth.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/net/CurlTransport.h"
#include "services/ExitGuard.h"
#include "services/InstallID.h"
#include "services/RemoteConfig.h"

namespace ravozozerir {

namespace {

// Sends that may wait for a worker. A storm of events (a caller on the bus pausing without
// end) queued one send each, for ever; beyond these a send could not go out soon: it is dropped
// and counted by the queue, as nothing is kept for later.
constexpr std::size_t maxWaitingSends = 16;

Telemetry::Dependencies telemetryDependencies()
{
    ExitGuard::arm();
    Telemetry::Dependencies dependencies;
    // A queue of their own on the shared pool, so that a storm of events holds back no other
    // request; never destroyed, as the instance (the no-op deleter keeps it that way).
    static auto* sends = new platform::SerialQueue(platform::WorkerPool::shared(), maxWaitingSends);
    dependencies.executor = std::shared_ptr<platform::Executor>(sends, [](platform::Executor*) {});
    dependencies.session = platform::CurlTransport::shared();
    dependencies.remoteSnapshot = [] { return RemoteConfig::shared().snapshot(); };
    dependencies.installId = [](const std::string& bundleId) { return InstallID::current(bundleId); };
    return dependencies;
}

nlohmann::ordered_json jsonOf(const TelemetryValue::Storage& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return *integer;
    if (const auto* number = std::get_if<double>(&value))
        return *number;
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag;
    return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
}

} // namespace

Telemetry::Telemetry()
    : Telemetry(telemetryDependencies())
{
}

Telemetry::Telemetry(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.executor)
        m_dependencies.executor = std::make_shared<platform::InlineExecutor>();
    if (!m_dependencies.session)
        m_dependencies.session = platform::CurlTransport::shared();
    if (!m_dependencies.remoteSnapshot)
        m_dependencies.remoteSnapshot = [] { return std::make_shared<const RemoteConfigPayload>(); };
    if (!m_dependencies.installId)
        m_dependencies.installId = [](const std::string& bundleId) { return InstallID::current(bundleId); };
}

Telemetry::~Telemetry()
{
    const Configured* configured = m_configured.load();
    while (configured) {
        const Configured* previous = configured->previous;
        delete configured;
        configured = previous;
    }
}

Telemetry& Telemetry::shared()
{
    static Telemetry* instance = new Telemetry();
    return *instance;
}

void Telemetry::configure(const AppConfig& config)
{
    auto* configured = new Configured{
        config,
        HTTPClient(m_dependencies.session, config.userAgent()),
        config.backendURL("/api/telemetry"),
        m_dependencies.installId(config.bundleId),
        platform::Logger("ravozozerir", "Telemetry"),
        m_configured.load(),
    };
    m_configured.store(configured);
}

bool Telemetry::isConfigured() const
{
    return m_configured.load() != nullptr;
}

std::optional<std::string> Telemetry::body(std::string_view slug, std::string_view version,
                                           std::string_view installId, std::string_view event,
                                           const TelemetryProperties& properties)
{
    // The members in the order the backend documents them; the writer refuses text that is not
    // UTF-8 and numbers that are not finite instead of writing something else.
    nlohmann::ordered_json props = nlohmann::ordered_json::object();
    for (const auto& [key, value] : properties) {
        if (value.isSupported())
            props[key] = jsonOf(value.storage());
    }
    nlohmann::ordered_json out;
    out["slug"] = slug;
    out["version"] = version;
    out["installId"] = installId;
    out["event"] = event;
    out["props"] = std::move(props);
    return platform::writeJson(out);
}

void Telemetry::track(std::string_view event, const TelemetryProperties& properties)
{
    const auto remote = m_dependencies.remoteSnapshot();
    if (!remote || !remote->telemetry.enabled)
        return;
    const Configured* configured = m_configured.load();
    if (!configured)
        return;

    auto json = body(configured->config.slug, configured->config.version, configured->installId, event, properties);
    if (!json)
        return;

    // The request itself is put together on the worker: the caller only serialises.
    m_dependencies.executor->execute([configured, json = std::move(*json)]() mutable {
        platform::HttpRequest request;
        request.method = "POST";
        request.url = configured->endpoint;
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::move(json);
        request.timeoutInterval = 60;
        try {
            configured->http.send(request, ExitGuard::cancelFlag());
        } catch (const HTTPError& error) {
            ExitGuard::runUnlessExiting(
                [&] { configured->logger.debug(std::string("telemetry drop: ") + error.what()); });
        }
    });
}

void Telemetry::trackUpdate(std::string_view from, std::string_view to)
{
    track("app.update", TelemetryProperties{{"from", from}, {"to", to}});
}

} // namespace ravozozerir
