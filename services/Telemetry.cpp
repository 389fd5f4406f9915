#include "services/Telemetry.h"

#include "platform/net/CurlTransport.h"
#include "services/ExitGuard.h"
#include "services/InstallID.h"
#include "services/JsonText.h"
#include "services/RemoteConfig.h"
#include "services/WorkerPool.h"

namespace ravozozerir {

namespace {

// Sends that may wait for a worker. A storm of events (a caller on the bus pausing without
// end) queued one send each, for ever; beyond these a send could not go out soon: it is dropped
// and counted by the pool, as nothing is kept for later.
constexpr std::size_t maxWaitingSends = 16;

Telemetry::Dependencies telemetryDependencies()
{
    ExitGuard::arm();
    Telemetry::Dependencies dependencies;
    // A pool of their own, so that a storm of events holds back no other request. Never
    // destroyed, as the instance; the no-op deleter keeps it that way.
    static WorkerPool* sends = new WorkerPool(2, "telemetry", WorkerPool::defaultIdleSeconds, maxWaitingSends);
    dependencies.executor = std::shared_ptr<Executor>(sends, [](Executor*) {});
    dependencies.session = platform::CurlTransport::shared();
    dependencies.remoteSnapshot = [] { return RemoteConfig::shared().snapshot(); };
    dependencies.installId = [](const std::string& bundleId) { return InstallID::current(bundleId); };
    return dependencies;
}

bool appendValue(std::string& out, const TelemetryValue::Storage& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return JsonText::appendString(out, *text);
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        JsonText::appendInteger(out, *integer);
        return true;
    }
    if (const auto* number = std::get_if<double>(&value))
        return JsonText::appendDouble(out, *number);
    if (const auto* flag = std::get_if<bool>(&value)) {
        out += *flag ? "true" : "false";
        return true;
    }
    return false;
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
        m_dependencies.executor = std::make_shared<InlineExecutor>();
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
    std::string out;
    out.reserve(160 + properties.size() * 32);
    out += "{\"slug\":";
    if (!JsonText::appendString(out, slug))
        return std::nullopt;
    out += ",\"version\":";
    if (!JsonText::appendString(out, version))
        return std::nullopt;
    out += ",\"installId\":";
    if (!JsonText::appendString(out, installId))
        return std::nullopt;
    out += ",\"event\":";
    if (!JsonText::appendString(out, event))
        return std::nullopt;
    out += ",\"props\":{";
    bool first = true;
    for (const auto& [key, value] : properties) {
        if (!value.isSupported())
            continue;
        if (!first)
            out += ',';
        first = false;
        if (!JsonText::appendString(out, key))
            return std::nullopt;
        out += ':';
        if (!appendValue(out, value.storage()))
            return std::nullopt;
    }
    out += "}}";
    return out;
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
