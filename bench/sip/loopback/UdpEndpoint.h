#pragma once

#include "media/net/IPv4Address.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace rz::bench {

// One UDP socket on 127.0.0.1 (a free port) with a thread that hands every datagram to
// `handle`. For the benchmarks' router and RTP relay.
class UdpEndpoint {
public:
    using Handler = std::function<void(const std::string& datagram, const IPv4Address& from)>;

    explicit UdpEndpoint(Handler handle);
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    IPv4Address address() const { return address_; }
    void send(const std::string& data, const IPv4Address& to);

private:
    void run();

    Handler handle_;
    int fd_ = -1;
    IPv4Address address_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

} // namespace rz::bench
