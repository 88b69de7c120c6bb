/*
 * Passes each datagram from one registered port to the other and times the loud packets on the
 * caller's side. The work runs in handle() on the endpoint's thread, while the setters and getters
 * may be called from another, so ports, counters and times are shared under the mutex. Forwarding
 * comes first; decoding follows and only for the caller's packets.
 */
#include "RtpRelay.h"

#include "media/codec/G711.h"
#include "media/rtp/RTPPacket.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace rz::bench {

RtpRelay::RtpRelay(std::uint8_t payloadType, float detectLevel) : payloadType_(payloadType), detectLevel_(detectLevel) {}

void RtpRelay::setCallerPort(std::uint16_t port)
{
    std::lock_guard guard(mutex_);
    caller_ = port;
}

void RtpRelay::setCalleePort(std::uint16_t port)
{
    std::lock_guard guard(mutex_);
    callee_ = port;
}

std::optional<RtpRelay::Clock::time_point> RtpRelay::takeClick()
{
    std::lock_guard guard(mutex_);
    return std::exchange(click_, std::nullopt);
}

std::vector<RtpRelay::Clock::time_point> RtpRelay::onsets() const
{
    std::lock_guard guard(mutex_);
    return onsets_;
}

std::int64_t RtpRelay::packetsFromCaller() const
{
    std::lock_guard guard(mutex_);
    return fromCaller_;
}

std::int64_t RtpRelay::packetsFromCallee() const
{
    std::lock_guard guard(mutex_);
    return fromCallee_;
}

void RtpRelay::handle(const std::string& datagram, const IPv4Address& from)
{
    std::uint16_t to = 0;
    bool fromCaller = false;
    {
        std::lock_guard guard(mutex_);
        fromCaller = from.port == caller_;
        // Stays 0 for an unknown sender or while the other end's port is unset; such a datagram is
        // dropped uncounted.
        to = fromCaller ? callee_ : from.port == callee_ ? caller_ : 0;
        if (to != 0)
            ++(fromCaller ? fromCaller_ : fromCallee_);
    }
    if (to == 0)
        return;
    socket_.send(datagram, IPv4Address{{127, 0, 0, 1}, to});
    // Taken before decoding, so that the decoder's time does not count.
    const auto now = Clock::now();
    if (!fromCaller)
        return;
    auto packet = RTPPacket::parse({reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size()});
    if (!packet || packet->payloadType != payloadType_)
        return;
    const auto samples = payloadType_ == 9 ? g722_.decode(packet->payload) : G711::decode(packet->payload, payloadType_);
    int most = 0;
    for (std::int16_t s : samples)
        most = std::max(most, std::abs(int(s)));
    if (float(most) / 32768.0f <= detectLevel_)
        return;
    std::lock_guard guard(mutex_);
    if (!click_)
        click_ = now;
    // Loud packets at 0, 20 and 40 ms give one onset; the next at 300 ms, 260 ms after the last,
    // gives a second.
    if (!lastLoud_ || now - *lastLoud_ > std::chrono::milliseconds(200))
        onsets_.push_back(now);
    lastLoud_ = now;
}

} // namespace rz::bench
