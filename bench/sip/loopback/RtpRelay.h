#pragma once

#include "UdpEndpoint.h"
#include "media/codec/G722Decoder.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace rz::bench {

// Forwards RTP between a call's two ends on 127.0.0.1 and notes when a packet from the caller
// carries a click (a decoded sample above `detectLevel`), so a benchmark can tell the sender's
// share of a delay from the receiver's.
class RtpRelay {
public:
    using Clock = std::chrono::steady_clock;

    RtpRelay(std::uint8_t payloadType, float detectLevel);

    void setCallerPort(std::uint16_t port);
    void setCalleePort(std::uint16_t port);
    IPv4Address address() const { return socket_.address(); }
    // When the first click since the last call passed the relay.
    std::optional<Clock::time_point> takeClick();
    // Every click that passed: a loud packet after at least 200 ms of quiet ones.
    std::vector<Clock::time_point> onsets() const;
    // Packets forwarded each way so far.
    std::int64_t packetsFromCaller() const;
    std::int64_t packetsFromCallee() const;

private:
    void handle(const std::string& datagram, const IPv4Address& from);

    const std::uint8_t payloadType_;
    const float detectLevel_;
    G722Decoder g722_;
    mutable std::mutex mutex_;
    std::uint16_t caller_ = 0;
    std::uint16_t callee_ = 0;
    std::int64_t fromCaller_ = 0;
    std::int64_t fromCallee_ = 0;
    std::optional<Clock::time_point> click_;
    std::optional<Clock::time_point> lastLoud_;
    std::vector<Clock::time_point> onsets_;
    UdpEndpoint socket_{[this](const std::string& d, const IPv4Address& f) { handle(d, f); }};
};

} // namespace rz::bench
