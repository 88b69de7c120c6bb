/*
 * Produces a tone as RTP packets for a client's stream and turns the packets the client sent back
 * into samples. Sequence number, timestamp and phase carry on between calls to say(), so several
 * calls form one unbroken stream. Packets cross real sockets while the clock is virtual, so each
 * one must have been taken in before the clock is advanced.
 */
#include "FarEnd.h"

#include "media/codec/G711.h"
#include "media/codec/G722Decoder.h"
#include "media/codec/G722Encoder.h"
#include "media/rtp/RTPPacket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace rz::test {

void FarEnd::say(const std::shared_ptr<RTPStream>& stream, double frequency, int frames)
{
    if (!stream) {
        ADD_FAILURE() << "there is no stream to speak to";
        return;
    }
    const bool wideband = payloadType_ == 9;
    const double rate = wideband ? 16000 : 8000;
    const std::size_t length = wideband ? 320 : 160;
    G722Encoder g722;
    const IPv4Address to{{127, 0, 0, 1}, stream->localPort()};
    for (int i = 0; i < frames; ++i) {
        std::vector<std::int16_t> frame(length);
        for (std::size_t k = 0; k < length; ++k) {
            frame[k] = static_cast<std::int16_t>(frequency > 0 ? 9000 * std::sin(phase_) : 0);
            phase_ += 2 * std::numbers::pi * frequency / rate;
        }
        std::vector<std::uint8_t> packet;
        RTPPacket::writeHeader(packet, sequence_ == 100, payloadType_, sequence_, timestamp_, 4242);
        const auto payload = wideband ? g722.encode(frame) : G711::encode(frame, payloadType_);
        packet.insert(packet.end(), payload.begin(), payload.end());
        ++sequence_;
        // G.722 samples at 16 kHz, but its RTP clock runs at 8 kHz, so 320 samples also count as
        // 160.
        timestamp_ += 160;
        // Ignored packets count as well: a stream that drops the packet has still taken it in, and
        // the wait must not run out for that.
        const std::int64_t before = stream->stats().received + stream->stats().ignored;
        media_.send(packet, to);
        // The stream takes the datagram in on its own socket before the clock moves on.
        if (!h_.waitFor([&] { return stream->stats().received + stream->stats().ignored > before; }, std::chrono::milliseconds(1000)))
            ADD_FAILURE() << "the stream did not take in packet " << i;
        h_.advance(std::chrono::milliseconds(20));
    }
}

std::vector<std::int16_t> FarEnd::heard()
{
    std::vector<std::int16_t> samples;
    G722Decoder g722;
    for (const auto& datagram : media_.take(std::chrono::milliseconds(20))) {
        auto packet = RTPPacket::parse(datagram);
        if (!packet || packet->payloadType != payloadType_)
            continue;
        auto decoded = payloadType_ == 9 ? g722.decode(packet->payload) : G711::decode(packet->payload, payloadType_);
        samples.insert(samples.end(), decoded.begin(), decoded.end());
    }
    return samples;
}

} // namespace rz::test
