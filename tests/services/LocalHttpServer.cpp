/*
 * Runs an httplib server on a background thread and answers from scripts set by the test. Each
 * request is recorded, matched to a script by method and path, passed to the hook and then
 * answered, possibly after being held. The test thread and the server threads share the scripts,
 * counters, records, hook and release flag, all under one mutex, and one condition variable
 * announces both arrivals and the release.
 */
#include "tests/services/LocalHttpServer.h"

#include <chrono>

#include <httplib.h>

struct LocalHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    // Wakes two kinds of waiter, waitForRequests() and held requests, so notifiers use notify_all.
    mutable std::condition_variable changed;
    std::map<std::string, std::vector<ScriptedResponse>> scripts;
    std::map<std::string, std::size_t> used;
    std::vector<RecordedRequest> received;
    std::function<void(const RecordedRequest&)> hook;
    bool released = false;

    void handle(const httplib::Request& request, httplib::Response& response)
    {
        RecordedRequest record;
        record.method = request.method;
        record.path = request.path;
        record.body = request.body;
        for (const auto& [name, value] : request.headers)
            record.headers.emplace_back(name, value);

        std::optional<ScriptedResponse> answer;
        std::function<void(const RecordedRequest&)> callback;
        {
            // The lock covers only the bookkeeping. The hook is copied here and called after
            // unlocking, so it may itself call script() or requests() without deadlock.
            std::lock_guard lock(mutex);
            received.push_back(record);
            const std::string key = request.method + " " + request.path;
            if (auto it = scripts.find(key); it != scripts.end() && !it->second.empty()) {
                std::size_t& index = used[key];
                // The index stops at the last answer: with two scripted answers, four requests get
                // entries 0, 1, 1 and 1.
                answer = it->second[std::min(index, it->second.size() - 1)];
                ++index;
            }
            callback = hook;
        }
        changed.notify_all();
        if (callback)
            callback(record);

        // Reached for an unknown key and also for a script with an empty list; the request has
        // been recorded either way.
        if (!answer) {
            response.status = 404;
            return;
        }
        if (answer->hold) {
            // Waiting gives up the mutex, so other requests go on. The flag is not set back, so
            // after release() later held answers go out at once; without a release the answer goes
            // out after 60 seconds.
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(60), [this] { return released; });
        }
        if (answer->notModifiedOnMatch) {
            const auto tag = platform::findHeader(answer->headers, "ETag");
            const auto asked = record.header("If-None-Match");
            if (tag && asked && *tag == *asked) {
                response.status = 304;
                return;
            }
        }
        response.status = answer->status;
        // The type is kept apart because set_content() takes it as an argument; the other scripted
        // headers are copied as they are.
        std::string contentType = "application/json";
        for (const auto& [name, value] : answer->headers) {
            if (platform::headerNameEquals(name, "Content-Type"))
                contentType = value;
            else
                response.set_header(name.c_str(), value);
        }
        if (!answer->body.empty() || answer->status == 200)
            response.set_content(answer->body, contentType.c_str());
    }
};

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    return platform::findHeader(headers, name);
}

LocalHttpServer::LocalHttpServer()
    : m_impl(std::make_unique<Impl>())
{
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        m_impl->handle(request, response);
    };
    m_impl->server.Get(".*", handler);
    m_impl->server.Post(".*", handler);
    // Binding comes before the thread starts, so the port is known when the constructor returns.
    m_port = m_impl->server.bind_to_any_port("127.0.0.1");
    m_impl->thread = std::thread([this] { m_impl->server.listen_after_bind(); });
    // stop() before the loop runs would be lost and the join would hang: wait for it.
    for (int i = 0; i < 10000 && !m_impl->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer()
{
    // Held requests must be let go first, or the join below could wait for them up to their
    // 60-second limit.
    release();
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

std::string LocalHttpServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LocalHttpServer::script(const std::string& method, const std::string& path, std::vector<ScriptedResponse> responses)
{
    std::lock_guard lock(m_impl->mutex);
    const std::string key = method + " " + path;
    m_impl->scripts[key] = std::move(responses);
    // A new script for the same key starts again at its first answer.
    m_impl->used[key] = 0;
}

void LocalHttpServer::onRequest(std::function<void(const RecordedRequest&)> hook)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->hook = std::move(hook);
}

std::vector<RecordedRequest> LocalHttpServer::requests(const std::string& path) const
{
    std::lock_guard lock(m_impl->mutex);
    std::vector<RecordedRequest> result;
    for (const auto& request : m_impl->received) {
        if (path.empty() || request.path == path)
            result.push_back(request);
    }
    return result;
}

bool LocalHttpServer::waitForRequests(const std::string& path, std::size_t count, double seconds) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        // Counts everything received since the server started, not since this call, so it returns
        // at once if enough requests came earlier. False means the time ran out.
        std::size_t n = 0;
        for (const auto& request : m_impl->received)
            n += (path.empty() || request.path == path) ? 1 : 0;
        return n >= count;
    });
}

void LocalHttpServer::release()
{
    {
        // Set under the mutex so that a held request cannot miss the wake-up between testing the
        // flag and going to sleep.
        std::lock_guard lock(m_impl->mutex);
        m_impl->released = true;
    }
    m_impl->changed.notify_all();
}
