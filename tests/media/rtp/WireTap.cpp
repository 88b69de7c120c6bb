/*
 * Holds one UDP socket on a loopback port picked by the kernel, so several taps can exist side by
 * side. The constructor reads the port back, and address() and send() depend on it or on the bound
 * socket. Reading is built on take(), which waits once and then drains the queue; takeAtLeast()
 * repeats it until a count or a deadline is reached.
 */
#include "media/rtp/WireTap.h"

#include "media/net/NetUtil.h"

#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace rz::test {

WireTap::WireTap()
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Port 0 asks the kernel for a free port; the real number is known only after bind, through
    // getsockname.
    IPv4Address local = *NetUtil::parseIPv4Literal("127.0.0.1", 0);
    sockaddr_in address = local.toSockaddr();
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("WireTap: cannot bind");
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = IPv4Address::fromSockaddr(address).port;
}

WireTap::~WireTap()
{
    ::close(fd_);
}

IPv4Address WireTap::address() const
{
    return *NetUtil::parseIPv4Literal("127.0.0.1", port_);
}

void WireTap::send(const std::vector<std::uint8_t>& datagram, const IPv4Address& to) const
{
    sockaddr_in target = to.toSockaddr();
    (void)::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
}

std::vector<std::vector<std::uint8_t>> WireTap::take(std::chrono::milliseconds patience)
{
    std::vector<std::vector<std::uint8_t>> datagrams;
    pollfd waiting{fd_, POLLIN, 0};
    // A timeout and a poll error both give an empty list.
    if (::poll(&waiting, 1, static_cast<int>(patience.count())) <= 0)
        return datagrams;
    std::vector<std::uint8_t> buffer(9000);
    // Only the first datagram is waited for. MSG_DONTWAIT makes recv fail once the queue is empty,
    // which ends the loop; an empty datagram gives n == 0 and is kept.
    while (true) {
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0)
            break;
        datagrams.emplace_back(buffer.begin(), buffer.begin() + n);
    }
    return datagrams;
}

std::vector<std::vector<std::uint8_t>> WireTap::takeAtLeast(std::size_t count)
{
    std::vector<std::vector<std::uint8_t>> datagrams;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The result can be shorter than count after the deadline, or longer, because take() drains
    // everything queued. A count of 0 returns without reading.
    while (datagrams.size() < count && std::chrono::steady_clock::now() < end) {
        auto more = take(std::chrono::milliseconds(100));
        datagrams.insert(datagrams.end(), more.begin(), more.end());
    }
    return datagrams;
}

} // namespace rz::test
