/*
 * Packs a pose into datagram bytes and sends such bytes over UDP to a loopback port. The sender
 * owns its socket from construction to destruction.
 */
#include "tests/support/OpentrackSender.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

namespace nulva::test {

std::vector<std::uint8_t> opentrackDatagram(double yaw, double pitch, double roll, std::size_t size,
                                            std::array<double, 3> position)
{
    std::vector<std::uint8_t> bytes(size, 0);
    const double values[6] = {position[0], position[1], position[2], yaw, pitch, roll};
    // Only whole doubles are written: with size 20 the first two fill bytes 0 to 15, the third
    // would need 24, and bytes 16 to 19 stay zero.
    for (std::size_t i = 0; i < 6 && i * 8 + 8 <= size; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &values[i], 8);
        // Shifting puts the lowest byte first whatever the host's byte order.
        for (std::size_t b = 0; b < 8; ++b)
            bytes[i * 8 + b] = std::uint8_t(bits >> (8 * b));
    }
    return bytes;
}

OpentrackSender::OpentrackSender(std::uint16_t port)
    : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
{
    m_to.sin_family = AF_INET;
    m_to.sin_port = htons(port);
    m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
}

OpentrackSender::~OpentrackSender()
{
    ::close(m_fd);
}

void OpentrackSender::send(const std::vector<std::uint8_t>& bytes) const
{
    ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to);
}

} // namespace nulva::test
