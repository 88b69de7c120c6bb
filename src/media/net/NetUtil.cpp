/*
 * Translates between IPv4Address and text, and asks the system for a host's address or for the
 * local address that faces a peer. A failed lookup throws, while localIP and parseIPv4Literal
 * return an empty optional.
 */
#include "media/net/NetUtil.h"

#include "media/MediaTexts.h"
#include "media/base/SIPError.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rz::NetUtil {

std::string ipString(const IPv4Address& address)
{
    sockaddr_in in = address.toSockaddr();
    char buffer[16] = {};
    if (!inet_ntop(AF_INET, &in.sin_addr, buffer, sizeof buffer))
        return "0.0.0.0";
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

IPv4Address resolve(const std::string& host, std::uint16_t port)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    const std::string service = std::to_string(port);
    int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &results);
    std::optional<IPv4Address> found;
    // Only the first result is looked at, even when the host has several addresses.
    if (status == 0 && results && results->ai_addr && results->ai_addrlen >= sizeof(sockaddr_in)
        && results->ai_addr->sa_family == AF_INET) {
        sockaddr_in in;
        std::memcpy(&in, results->ai_addr, sizeof in);
        found = IPv4Address::fromSockaddr(in);
        found->port = port;
    }
    // The list is released before the throw below; `found` holds its own copy.
    if (results)
        freeaddrinfo(results);
    if (!found)
        throw SIPError(MediaTexts::hostNotFound(host));
    return *found;
}

std::optional<std::string> localIP(const IPv4Address& peer)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> result;
    sockaddr_in remote = peer.toSockaddr();
    // Connecting a UDP socket only fixes its peer, which makes the system choose a route and
    // source address for getsockname to read.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
        sockaddr_in local;
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            result = ipString(IPv4Address::fromSockaddr(local));
    }
    ::close(fd);
    return result;
}

std::optional<IPv4Address> parseIPv4Literal(const std::string& text, std::uint16_t port)
{
    // inet_pton accepts exactly four decimal octets, which is the form SDP and SIP carry.
    in_addr parsed;
    if (text.empty() || text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return std::nullopt;
    IPv4Address result;
    std::memcpy(result.octets.data(), &parsed.s_addr, 4);
    result.port = port;
    return result;
}

} // namespace rz::NetUtil
