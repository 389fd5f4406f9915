/*
 * Accepts clients on a loopback socket, one at a time on a thread of its own, and gives each the
 * faulty answer chosen at construction. For each connection the thread reads the request head,
 * sends the answer and closes. The destructor raises the stop flag, joins the thread and only then
 * closes the listener; the accept loop and the endless answers check that flag on each pass.
 */
#include "tests/services/RawSocketServer.h"

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A send may take only part of the bytes, so the loop goes on from the offset reached.
// MSG_NOSIGNAL turns a write to a client that hung up into an error; SIGPIPE would end the test
// process.
bool sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

void readRequest(int fd)
{
    // Up to the blank line that ends the request head; bounded by a second of quiet.
    std::string head;
    char buffer[4096];
    // The size is checked before each read, so head can pass 65536 by at most 4095 bytes.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, std::size_t(n));
    }
}

} // namespace

RawSocketServer::RawSocketServer(Behaviour behaviour)
    : m_behaviour(behaviour)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    // Port 0 let the kernel choose, so the real port is read back here, before url() can be asked
    // for it.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

RawSocketServer::~RawSocketServer()
{
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

std::string RawSocketServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void RawSocketServer::serve()
{
    while (!m_stopping) {
        pollfd p{m_listener, POLLIN, 0};
        // An idle server notices the stop flag within about 50 ms.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        answer(client);
        ::close(client);
    }
}

void RawSocketServer::answer(int client)
{
    readRequest(client);
    switch (m_behaviour) {
    case Behaviour::garbage:
        sendAll(client, "SSH-2.0-OpenSSH_9.2\r\nthis is not a web server\r\n\r\n");
        break;
    case Behaviour::closeEarly:
        break;
    case Behaviour::truncatedBody:
        sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Type: application/json\r\n\r\n{\"a\":");
        break;
    case Behaviour::endlessBody: {
        // With no Content-Length, the body lasts until the connection closes.
        sendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n");
        const std::string chunk(64 * 1024, 'x');
        // Until the client hangs up (its size cap), bounded at 1 GiB.
        for (int i = 0; i < 16384 && !m_stopping; ++i) {
            if (!sendAll(client, chunk))
                break;
        }
        break;
    }
    case Behaviour::endlessHeaders: {
        sendAll(client, "HTTP/1.1 200 OK\r\n");
        // 10 + 1000 + 2 = 1012 bytes a line, so a million lines stop near 1 GB. The blank line
        // that would end the head is not sent.
        const std::string line = "X-Filler: " + std::string(1000, 'y') + "\r\n";
        for (int i = 0; i < 1000000 && !m_stopping; ++i) {
            if (!sendAll(client, line))
                break;
        }
        break;
    }
    }
}
