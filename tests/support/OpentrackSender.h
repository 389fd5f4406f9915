#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <netinet/in.h>

namespace nulva::test {

// opentrack's "UDP over network" datagram: six little-endian doubles x, y, z (cm), yaw, pitch,
// roll (degrees, opentrack's signs). Another size cuts it or pads it with zeros.
std::vector<std::uint8_t> opentrackDatagram(double yaw, double pitch, double roll, std::size_t size = 48,
                                            std::array<double, 3> position = {1, 2, 3});

// A sender on a port of its own, to 127.0.0.1:port.
class OpentrackSender {
public:
    explicit OpentrackSender(std::uint16_t port);
    ~OpentrackSender();
    OpentrackSender(const OpentrackSender&) = delete;
    OpentrackSender& operator=(const OpentrackSender&) = delete;

    void send(const std::vector<std::uint8_t>& bytes) const;

private:
    int m_fd;
    sockaddr_in m_to{};
};

} // namespace nulva::test
