#include "media/codec/G711.h"
#include "media/codec/G722Decoder.h"
#include "media/codec/G722Encoder.h"
#include "media/net/NetUtil.h"
#include "media/rtp/RTPStream.h"
#include "media/resample/FrameResampler.h"
#include "platform/engine/VirtualTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace rz {
namespace rtp_loopback_test {

using Frame = RTPStream::Frame;

Frame tone(std::size_t length, double frequency, double rate, std::size_t offset)
{
    Frame f{int(rate), std::vector<std::int16_t>(length)};
    for (std::size_t i = 0; i < length; ++i)
        f[i] = static_cast<std::int16_t>(6000 * std::sin(2 * 3.14159265358979 * frequency * static_cast<double>(offset + i) / rate));
    return f;
}

// What the far end must play for a frame that left through the given codec: both ends start
// with fresh coder state and no packet is lost on loopback, so the result is exact.
struct CodecPath {
    std::uint8_t payloadType;
    G722Encoder encoder;
    G722Decoder decoder;
    FrameResampler up{8000, 16000};
    FrameResampler down{16000, 8000};

    Frame through(const Frame& frame)
    {
        if (payloadType == 9) {
            const Frame wide = frame.sampleRate == 8000 ? up.convert(frame) : frame;
            return {16000, decoder.decode(encoder.encode(wide))};
        }
        const Frame narrow = frame.sampleRate == 16000 ? down.convert(frame) : frame;
        return {8000, G711::decode(G711::encode(narrow, payloadType), payloadType)};
    }
};

struct Side {
    std::shared_ptr<RTPStream> stream;
    std::mutex mutex;
    std::vector<Frame> played;

    void listen()
    {
        stream->setOnAudio([this](const Frame& f) {
            std::lock_guard guard(mutex);
            played.push_back(f);
        });
    }
};

class RTPLoopback : public ::testing::TestWithParam<std::uint8_t> {};

// Two streams on 127.0.0.1 talk through real sockets while their clocks run in virtual time:
// one side sends from a frame source (as an announcement would), the other from its
// microphone queue at the codec's own rate.
TEST_P(RTPLoopback, TwoStreamsExchangeAudioBothWays)
{
    const std::uint8_t payloadType = GetParam();
    const std::size_t micLength = payloadType == 9 ? 320 : 160;
    const double micRate = payloadType == 9 ? 16000 : 8000;
    auto time = VirtualTime::create();
    Side a, b;
    a.stream = RTPStream::create(time, std::make_shared<SeededRandom>(1));
    b.stream = RTPStream::create(time, std::make_shared<SeededRandom>(2));
    const IPv4Address addressOfA = *NetUtil::parseIPv4Literal("127.0.0.1", a.stream->localPort());
    const IPv4Address addressOfB = *NetUtil::parseIPv4Literal("127.0.0.1", b.stream->localPort());
    a.stream->configure(addressOfB, payloadType);
    b.stream->configure(addressOfA, payloadType);
    a.listen();
    b.listen();

    std::vector<Frame> fromA;
    // The microphone side's first tick has one frame in hand, not yet two: it sends silence.
    std::vector<Frame> fromB{AudioFrame::silence(int(micRate))};
    std::size_t sourceCalls = 0;
    a.stream->setFrameSource([&] {
        fromA.push_back(tone(160, 440, 8000, 160 * sourceCalls++));
        return fromA.back();
    });
    a.stream->start();
    b.stream->start();

    constexpr int ticks = 40;
    for (int i = 0; i < ticks; ++i) {
        fromB.push_back(tone(micLength, 1000, micRate, micLength * static_cast<std::size_t>(i)));
        b.stream->enqueue(fromB.back());
        time->advance(20ms);
        // Wait (bounded, in real time) until the datagrams of this tick have been handed over.
        const auto sentA = a.stream->stats().sent;
        const auto sentB = b.stream->stats().sent;
        ASSERT_TRUE(time->runUntil([&] { return b.stream->stats().received == sentA && a.stream->stats().received == sentB; },
                                   0ms, 2000ms));
    }
    a.stream->stop();
    b.stream->stop();

    for (auto [receiver, sent, name] : {std::tuple{&b, &fromA, "A to B"}, std::tuple{&a, &fromB, "B to A"}}) {
        SCOPED_TRACE(name);
        CodecPath path{payloadType, {}, {}};
        std::lock_guard guard(receiver->mutex);
        ASSERT_GE(receiver->played.size(), static_cast<std::size_t>(ticks) - 4);
        for (std::size_t i = 0; i < receiver->played.size(); ++i)
            ASSERT_EQ(receiver->played[i], path.through((*sent)[i])) << "frame " << i;
        const auto stats = receiver->stream->stats();
        EXPECT_EQ(stats.lost, 0);
        EXPECT_EQ(stats.concealed, 0);
        EXPECT_EQ(stats.ignored, 0);
        EXPECT_EQ(stats.late, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, RTPLoopback, ::testing::Values(std::uint8_t{0}, std::uint8_t{8}, std::uint8_t{9}),
                         [](const auto& info) {
                             return info.param == 0 ? std::string("PCMU") : info.param == 8 ? std::string("PCMA") : std::string("G722");
                         });

} // namespace rtp_loopback_test
} // namespace rz
