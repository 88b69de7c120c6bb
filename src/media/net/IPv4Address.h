#pragma once

#include <array>
#include <cstdint>
#include <netinet/in.h>

namespace rz {

// An IPv4 address with a port. Kept in host order here and turned into a sockaddr_in only at
// the socket calls, so that no caller ever has to think about byte order. Two addresses are
// equal when address and port are equal.
struct IPv4Address {
    std::array<std::uint8_t, 4> octets{};
    std::uint16_t port = 0;

    static IPv4Address fromSockaddr(const sockaddr_in& in);
    sockaddr_in toSockaddr() const;
    // The address part as one number, most significant octet first.
    std::uint32_t hostOrderAddress() const;

    bool sameHost(const IPv4Address& other) const { return octets == other.octets; }
    friend bool operator==(const IPv4Address&, const IPv4Address&) = default;
};

} // namespace rz
