#pragma once

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"
#include "platform/security/SecretStore.h"
#include "services/AppConfig.h"
#include "services/FileOps.h"

// The program's configuration, its backend at baseURL (nothing listens on the default).
inline ravozozerir::AppConfig configFor(const std::string& baseURL = "http://127.0.0.1:9")
{
    return ravozozerir::AppConfig("nulva", "studio.quorvale.Nulva", "Nulva", "1.4", "27", "s", baseURL, std::nullopt,
                                  std::nullopt, ravozozerir::DistributionChannel::direct);
}

// A transport that answers from a script and records every request.
class FakeTransport final : public platform::HttpTransport {
public:
    // Outcomes used in order; when they run out, `fallback` answers.
    void enqueue(platform::TransportOutcome outcome);
    void enqueueResponse(int status, std::string body = {}, platform::HttpHeaders headers = {});
    void enqueueFailure(std::string error = "connection refused");
    // Answers by request (used when set and the queue is empty).
    std::function<platform::TransportOutcome(const platform::HttpRequest&)> responder;

    platform::TransportOutcome perform(const platform::HttpRequest& request, const std::atomic<bool>* cancel) override;

    std::vector<platform::HttpRequest> requests() const;
    std::size_t count() const;

    static platform::TransportOutcome response(int status, std::string body = {}, platform::HttpHeaders headers = {});
    static platform::TransportOutcome failure(std::string error = "connection refused");

private:
    mutable std::mutex m_mutex;
    std::deque<platform::TransportOutcome> m_outcomes;
    std::vector<platform::HttpRequest> m_requests;
};

// The real file system, with failures injected where a test asks.
class FaultyFileOps final : public ravozozerir::FileOps {
public:
    int writeError = 0;    // writeAtomically fails with this errno (ENOSPC), writing nothing
    int renameError = 0;   // writeAtomically fails at the rename (EIO): the temporary is removed
    int createError = 0;   // createDirectories fails (ENOTDIR), and so does every write below it
    int listError = 0;
    std::vector<std::filesystem::path> tempDirs;  // the temporary folders writes were given

    platform::ReadResult read(const std::filesystem::path& path, std::size_t limit) override;
    platform::FileResult writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                         const platform::AtomicWriteOptions& options) override;
    bool createDirectories(const std::filesystem::path& dir) override;
    std::optional<std::vector<std::filesystem::path>> list(const std::filesystem::path& dir) override;
    bool remove(const std::filesystem::path& path) override;

private:
    ravozozerir::SystemFileOps m_system;
};

// Secrets in memory, with scripted statuses.
class MemorySecretStore final : public platform::SecretStore {
public:
    std::optional<std::int32_t> readStatus;   // forced status of every read
    std::optional<std::int32_t> addStatus;    // forced status of every add (nothing stored)
    std::optional<std::int32_t> removeStatus;
    // Called inside read, before it looks (on the caller's thread, without the store's lock).
    std::function<void()> onRead;

    platform::SecretReadResult read(std::string_view service, std::string_view account) override;
    std::int32_t add(std::string_view service, std::string_view account, std::string_view bytes) override;
    std::int32_t remove(std::string_view service, std::string_view account) override;

    void put(const std::string& service, const std::string& account, std::string bytes);
    std::optional<std::string> item(const std::string& service, const std::string& account) const;
    int adds() const { return m_adds; }

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::string> m_items;
    std::atomic<int> m_adds{0};
};
