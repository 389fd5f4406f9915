#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Executor.h"
#include "platform/net/HttpTransport.h"
#include "services/AppConfig.h"
#include "services/AtomicBox.h"
#include "services/FileOps.h"
#include "services/HTTPClient.h"
#include "services/RemoteConfigPayload.h"

namespace ravozozerir {

// The backend's switches for the application: loaded from the cache, fetched once per
// configure with a conditional GET, readable from any thread through snapshot().
// Its own state is touched only on its serial executor (the actor); the snapshot and the
// two flags sit in their own boxes for synchronous readers.
class RemoteConfig {
public:
    using Payload = RemoteConfigPayload;
    using ReviewPrompt = RemoteConfigPayload::ReviewPrompt;

    static constexpr std::string_view didChange = "RavozozeRir.RemoteConfig.didChange";

    struct Dependencies {
        // Serial: the actor's executor.
        std::shared_ptr<platform::Executor> executor;
        std::shared_ptr<platform::HttpTransport> session;
        FileOps* files = nullptr;
        // Application Support; the cache lies below it.
        std::function<std::filesystem::path()> applicationSupport;
        // Queues a step on the main loop (the default skips it once the process is exiting).
        std::function<void(std::function<void()>)> postToMain;
    };

    // The program's dependencies: a serial worker, the shared session, the real files.
    RemoteConfig();
    explicit RemoteConfig(Dependencies dependencies);
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // Never destroyed.
    static RemoteConfig& shared();

    // Reads the cache and starts the fetch on the actor; returns once the cache is read,
    // without waiting for the network. Not to be called from the actor itself.
    void configure(const AppConfig& config);

    // The payload in force: a shared immutable copy, cheap enough for every event.
    std::shared_ptr<const Payload> snapshot() const;
    bool hasAnnounced() const { return m_hasAnnounced.load(); }
    bool hasFetched() const { return m_hasFetched.load(); }

    // config.json in the kit folder of bundleId below root.
    static std::filesystem::path cacheFile(const std::filesystem::path& root, std::string_view bundleId);

private:
    void configureOnActor(const AppConfig& config);
    void fetch();
    void writeCache(std::string_view bytes);
    void announce(bool force);

    Dependencies m_dependencies;

    // Actor state.
    Payload m_current;
    std::optional<std::string> m_etag;
    std::optional<HTTPClient> m_http;
    std::optional<std::string> m_endpoint;
    std::optional<std::filesystem::path> m_cacheURL;

    AtomicBox<std::shared_ptr<const Payload>> m_snapshot;
    AtomicBox<bool> m_hasAnnounced{false};
    AtomicBox<bool> m_hasFetched{false};
};

} // namespace ravozozerir
