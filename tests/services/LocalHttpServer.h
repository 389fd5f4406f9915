#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpHeaders.h"

// One request the server received.
struct RecordedRequest {
    std::string method;
    std::string path;
    platform::HttpHeaders headers;
    std::string body;

    std::optional<std::string> header(const std::string& name) const;
};

// One scripted answer.
struct ScriptedResponse {
    int status = 200;
    platform::HttpHeaders headers;
    std::string body;
    // Answer 304 instead when the request's If-None-Match equals this response's ETag.
    bool notModifiedOnMatch = false;
    // Hold the request until release() (or the server stops) before answering.
    bool hold = false;
};

// A scriptable HTTP server on 127.0.0.1 at a free port, running in this process.
// Unscripted paths answer 404. Everything it receives is recorded.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return m_port; }
    std::string baseURL() const;

    // Answers for method + path, used in order; the last one repeats.
    void script(const std::string& method, const std::string& path, std::vector<ScriptedResponse> responses);
    // Called for every request before it is answered (on a server thread).
    void onRequest(std::function<void(const RecordedRequest&)> hook);

    std::vector<RecordedRequest> requests(const std::string& path = {}) const;
    // Waits, at most seconds, until count requests to path have arrived.
    bool waitForRequests(const std::string& path, std::size_t count, double seconds = 20) const;
    // Lets held requests answer.
    void release();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
};
