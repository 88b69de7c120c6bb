// The receive path per packet: a datagram through parsing, latching, sequence tracking and
// the jitter buffer, and the same with the playout tick that decodes it.
// Run: build/bench/media/bench_media_receive
#include "media/codec/G711.h"
#include "media/codec/G722Encoder.h"
#include "media/net/NetUtil.h"
#include "media/rtp/RTPStream.h"
#include "platform/engine/VirtualTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> packet(std::uint16_t sequence, std::uint8_t payloadType, const std::vector<std::uint8_t>& payload)
{
    const std::uint32_t timestamp = sequence * 160u;
    std::vector<std::uint8_t> out{0x80, payloadType, std::uint8_t(sequence >> 8), std::uint8_t(sequence),
                                  std::uint8_t(timestamp >> 24), std::uint8_t(timestamp >> 16), std::uint8_t(timestamp >> 8),
                                  std::uint8_t(timestamp), 0x12, 0x34, 0x56, 0x78};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// One second of packets carrying a tone, in the given codec.
std::vector<std::vector<std::uint8_t>> packets(std::uint8_t payloadType)
{
    rz::G722Encoder encoder;
    std::vector<std::vector<std::uint8_t>> out;
    for (std::uint16_t s = 0; s < 50; ++s) {
        const std::size_t length = payloadType == 9 ? 320 : 160;
        std::vector<std::int16_t> frame(length);
        for (std::size_t i = 0; i < length; ++i)
            frame[i] = static_cast<std::int16_t>(5000 * std::sin(0.2 * static_cast<double>(s * length + i)));
        out.push_back(packet(s, payloadType, payloadType == 9 ? encoder.encode(frame) : rz::G711::encode(frame, payloadType)));
    }
    return out;
}

void receive(benchmark::State& state, bool play)
{
    const auto payloadType = static_cast<std::uint8_t>(state.range(0));
    const auto datagrams = packets(payloadType);
    auto time = rz::VirtualTime::create();
    auto stream = rz::RTPStream::create(time, std::make_shared<rz::SeededRandom>(1));
    const rz::IPv4Address peer = *rz::NetUtil::parseIPv4Literal("127.0.0.1", 5004);
    stream->configure(peer, payloadType);
    std::size_t frames = 0;
    if (play)
        stream->setOnAudio([&frames](const rz::RTPStream::Frame&) { ++frames; });
    stream->start();
    // Sequence numbers and timestamps keep counting, so every packet is a new one in order.
    std::uint16_t sequence = 0;
    for (auto _ : state) {
        auto datagram = datagrams[sequence % datagrams.size()];
        datagram[2] = std::uint8_t(sequence >> 8);
        datagram[3] = std::uint8_t(sequence);
        stream->handle(datagram, peer);
        if (play)
            time->advance(20ms);
        ++sequence;
    }
    stream->stop();
    state.counters["frames"] = static_cast<double>(frames);
}

void receiveIntoBuffer(benchmark::State& state)
{
    receive(state, false);
}

void receiveAndPlayOut(benchmark::State& state)
{
    receive(state, true);
}

} // namespace

// Argument: the RTP payload type (0 µ-law, 8 A-law, 9 G.722).
BENCHMARK(receiveIntoBuffer)->Arg(0)->Arg(8)->Arg(9);
BENCHMARK(receiveAndPlayOut)->Arg(0)->Arg(8)->Arg(9);

BENCHMARK_MAIN();
