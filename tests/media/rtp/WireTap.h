#pragma once

#include "media/net/IPv4Address.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace rz::test {

// A plain UDP socket on 127.0.0.1 that catches what a stream puts on the wire. Loopback
// delivers a datagram while sendto() runs, so after a virtual clock step the packets of that
// step are already waiting; the reads still wait a bounded real time to be safe.
class WireTap {
public:
    WireTap();
    ~WireTap();
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    IPv4Address address() const;
    // Sends a datagram from this socket (to play a peer).
    void send(const std::vector<std::uint8_t>& datagram, const IPv4Address& to) const;
    // Everything that has arrived, waiting up to `patience` for the first datagram.
    std::vector<std::vector<std::uint8_t>> take(std::chrono::milliseconds patience = std::chrono::milliseconds(50));
    // Waits up to two seconds until `count` datagrams have arrived and returns them all.
    std::vector<std::vector<std::uint8_t>> takeAtLeast(std::size_t count);

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace rz::test
