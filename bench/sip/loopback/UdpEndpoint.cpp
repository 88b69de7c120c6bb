/*
 * Binds a UDP socket to a loopback port the kernel picks and reads it on its own thread, where the
 * handler also runs. A slow handler therefore delays the next datagram.
 */
#include "UdpEndpoint.h"

#include "media/net/NetUtil.h"

#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rz::bench {

UdpEndpoint::UdpEndpoint(Handler handle) : handle_(std::move(handle))
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in in = NetUtil::parseIPv4Literal("127.0.0.1", 0)->toSockaddr();
    socklen_t length = sizeof in;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0
        || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length) != 0) {
        std::perror("socket");
        std::exit(1);
    }
    // Set before the thread starts, so the handler can already rely on it.
    address_ = IPv4Address::fromSockaddr(in);
    thread_ = std::thread([this] { run(); });
}

UdpEndpoint::~UdpEndpoint()
{
    // The loop sees this within about 50 ms when idle, through the poll timeout. The join precedes
    // the close, so the thread never polls a closed descriptor.
    running_ = false;
    thread_.join();
    ::close(fd_);
}

void UdpEndpoint::send(const std::string& data, const IPv4Address& to)
{
    sockaddr_in in = to.toSockaddr();
    (void)::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&in), sizeof in);
}

void UdpEndpoint::run()
{
    char buffer[65536];
    while (running_) {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // Empty datagrams and failed reads are skipped.
        if (n > 0)
            handle_(std::string(buffer, std::size_t(n)), IPv4Address::fromSockaddr(from));
    }
}

} // namespace rz::bench
