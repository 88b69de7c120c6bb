/*
 * Address bytes are copied unswapped, because network order already puts the first octet first;
 * only the port is converted.
 */
#include "media/net/IPv4Address.h"

#include <arpa/inet.h>
#include <cstring>

namespace rz {

IPv4Address IPv4Address::fromSockaddr(const sockaddr_in& in)
{
    IPv4Address result;
    std::memcpy(result.octets.data(), &in.sin_addr.s_addr, 4);
    result.port = ntohs(in.sin_port);
    return result;
}

sockaddr_in IPv4Address::toSockaddr() const
{
    sockaddr_in out;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    std::memcpy(&out.sin_addr.s_addr, octets.data(), 4);
    return out;
}

std::uint32_t IPv4Address::hostOrderAddress() const
{
    return std::uint32_t(octets[0]) << 24 | std::uint32_t(octets[1]) << 16 | std::uint32_t(octets[2]) << 8 | octets[3];
}

} // namespace rz
