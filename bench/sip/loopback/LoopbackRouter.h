#pragma once

#include "RtpRelay.h"
#include "UdpEndpoint.h"

#include <mutex>
#include <string>

namespace rz::bench {

// The router two clients register at, on 127.0.0.1: it grants every REGISTER, passes
// everything else to the other client, and points the SDP of both at an RtpRelay (the offer's
// port is the caller's, the answer's the callee's).
class LoopbackRouter {
public:
    explicit LoopbackRouter(RtpRelay& relay) : relay_(relay) {}

    IPv4Address address() const { return socket_.address(); }
    int registered() const;

private:
    void handle(std::string text, const IPv4Address& from);

    RtpRelay& relay_;
    mutable std::mutex mutex_;
    IPv4Address ends_[2];
    int registered_ = 0;
    UdpEndpoint socket_{[this](const std::string& d, const IPv4Address& f) { handle(d, f); }};
};

} // namespace rz::bench
