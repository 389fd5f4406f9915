#pragma once

#include <atomic>
#include <string>
#include <thread>

// A listener on 127.0.0.1 at a free port that misbehaves in one chosen way, for the
// failure paths a real HTTP server never takes.
class RawSocketServer {
public:
    enum class Behaviour {
        garbage,        // bytes that are not HTTP, then close
        closeEarly,     // read the request, close without a word
        truncatedBody,  // promise 100 bytes, send 5, close
        endlessBody,    // a 200 whose body never ends
        endlessHeaders, // header lines that never end
    };

    explicit RawSocketServer(Behaviour behaviour);
    ~RawSocketServer();
    RawSocketServer(const RawSocketServer&) = delete;
    RawSocketServer& operator=(const RawSocketServer&) = delete;

    std::string url(const std::string& path = "/") const;

private:
    void serve();
    void answer(int client);

    Behaviour m_behaviour;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
