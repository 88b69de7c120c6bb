#include "media/rtp/WireTap.h"

#include "media/audio/AudioSignals.h"
#include "media/audio/Spectrum.h"
#include "media/codec/G711.h"
#include "media/codec/G722Decoder.h"
#include "media/codec/G722Encoder.h"
#include "media/net/NetUtil.h"
#include "media/resample/FrameResampler.h"
#include "media/rtp/RTPStream.h"
#include "media/sound/LoopPlayer.h"
#include "platform/engine/VirtualTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace rz {
namespace rtp_stream_test {

using Frame = RTPStream::Frame;
using Bytes = std::vector<std::uint8_t>;
using test::WireTap;

IPv4Address address(const std::string& ip, std::uint16_t port)
{
    return *NetUtil::parseIPv4Literal(ip, port);
}

std::string text(const IPv4Address& a)
{
    return NetUtil::ipString(a) + ":" + std::to_string(a.port);
}

// A distinct, constant A-law payload per sequence number, so that played frames show which
// packet they came from.
Bytes payloadFor(std::uint16_t sequence)
{
    return Bytes(160, static_cast<std::uint8_t>(0x80 | (sequence % 64)));
}

Frame frameOf(std::uint16_t sequence)
{
    return {8000, G711::decode(payloadFor(sequence), 8)};
}

struct Datagram {
    Bytes bytes;
    std::optional<IPv4Address> from; // the peer when absent
};

Bytes rtp(std::uint16_t sequence, std::uint8_t payloadType = 8, std::uint32_t ssrc = 0x11223344, std::uint32_t timestamp = 0,
          std::optional<Bytes> payload = std::nullopt)
{
    Bytes out{0x80, payloadType,
              static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence),
              static_cast<std::uint8_t>(timestamp >> 24), static_cast<std::uint8_t>(timestamp >> 16),
              static_cast<std::uint8_t>(timestamp >> 8), static_cast<std::uint8_t>(timestamp),
              static_cast<std::uint8_t>(ssrc >> 24), static_cast<std::uint8_t>(ssrc >> 16),
              static_cast<std::uint8_t>(ssrc >> 8), static_cast<std::uint8_t>(ssrc)};
    const Bytes body = payload.value_or(payloadFor(sequence));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A packet as it was seen on the wire, read field by field.
struct WirePacket {
    bool marker;
    std::uint8_t payloadType;
    std::uint16_t sequence;
    std::uint32_t timestamp;
    std::uint32_t ssrc;
    Bytes payload;

    explicit WirePacket(const Bytes& b)
        : marker(b.at(1) & 0x80)
        , payloadType(b.at(1) & 0x7F)
        , sequence(static_cast<std::uint16_t>(b.at(2) << 8 | b.at(3)))
        , timestamp(std::uint32_t(b.at(4)) << 24 | std::uint32_t(b.at(5)) << 16 | std::uint32_t(b.at(6)) << 8 | b.at(7))
        , ssrc(std::uint32_t(b.at(8)) << 24 | std::uint32_t(b.at(9)) << 16 | std::uint32_t(b.at(10)) << 8 | b.at(11))
        , payload(b.begin() + 12, b.end())
    {
        EXPECT_EQ(b.at(0), 0x80);
    }
};

std::vector<WirePacket> packets(const std::vector<Bytes>& datagrams)
{
    return {datagrams.begin(), datagrams.end()};
}

// At 8 kHz, so that any other length than 160 is not 20 ms.
Frame constantFrame(std::size_t length, std::int16_t value)
{
    return {8000, std::vector<std::int16_t>(length, value)};
}

Frame sine(std::size_t length, double frequency, double rate, std::size_t offset = 0)
{
    Frame f{int(rate), std::vector<std::int16_t>(length)};
    for (std::size_t i = 0; i < length; ++i)
        f[i] = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265358979 * frequency * static_cast<double>(i + offset) / rate));
    return f;
}

// Frame i carries its number in its first three samples, one decimal digit each, far enough
// apart to survive A-law, and a mark in the fourth that tells it from the silence the send
// clock fills in.
Frame numbered(int i)
{
    Frame frame = constantFrame(160, 0);
    frame[0] = std::int16_t(i % 10 * 3000);
    frame[1] = std::int16_t(i / 10 % 10 * 3000);
    frame[2] = std::int16_t(i / 100 % 10 * 3000);
    frame[3] = 15000;
    return frame;
}

bool isNumbered(const Bytes& payload)
{
    return G711::decode(payload, 8)[3] > 10000;
}

int number(const Bytes& payload)
{
    const auto samples = G711::decode(payload, 8);
    return int(std::lround(samples[0] / 3000.0)) + 10 * int(std::lround(samples[1] / 3000.0))
           + 100 * int(std::lround(samples[2] / 3000.0));
}

class RTPStreamTest : public ::testing::Test {
protected:
    // Declared first, so that it outlives the streams and their timers.
    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    std::shared_ptr<RTPStream> stream = RTPStream::create(time, std::make_shared<SeededRandom>(42));
    WireTap peer;
    std::vector<Frame> played;

    ~RTPStreamTest() override { stream->stop(); }

    void connect(std::uint8_t payloadType = 8) { stream->configure(peer.address(), payloadType); }
    void listen()
    {
        stream->setOnAudio([this](const Frame& f) { played.push_back(f); });
    }
    void tick(int count = 1) { time->advance(RTPStream::framePeriod * count); }
    void feed(const Bytes& datagram) { stream->handle(datagram, peer.address()); }
    void feed(std::initializer_list<std::uint16_t> sequences)
    {
        for (std::uint16_t s : sequences)
            feed(rtp(s));
    }
};

// --- Sending -------------------------------------------------------------------------------

TEST_F(RTPStreamTest, MicrophoneFramesAreTakenWithTwoInHandAndEveryOtherTickSendsSilence)
{
    connect();
    stream->start();
    stream->enqueue(constantFrame(160, 100));
    tick(); // one frame is not enough: silence leaves
    stream->enqueue(constantFrame(160, 200));
    tick(); // primed: the oldest frame leaves
    tick(); // the second one
    tick(); // underrun: silence, and taking frames waits for two again
    stream->enqueue(constantFrame(160, 300));
    tick(); // silence
    stream->enqueue(constantFrame(160, 400));
    tick();

    const auto sent = packets(peer.takeAtLeast(6));
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(stream->stats().sent, 6);
    const auto silence = G711::encode(constantFrame(160, 0), 8);
    const std::vector<Bytes> expected = {silence, G711::encode(constantFrame(160, 100), 8), G711::encode(constantFrame(160, 200), 8),
                                         silence, silence, G711::encode(constantFrame(160, 300), 8)};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].payload, expected[i]) << i;
        if (i > 0) {
            // No hole: one packet per tick.
            EXPECT_EQ(std::uint16_t(sent[i].sequence - sent[i - 1].sequence), 1) << i;
            EXPECT_EQ(sent[i].timestamp - sent[i - 1].timestamp, 160u) << i;
        }
    }
    EXPECT_EQ(sent[0].payloadType, 8);
    EXPECT_FALSE(sent[0].marker);
    EXPECT_EQ(sent[0].ssrc, sent[5].ssrc);
    EXPECT_NE(sent[0].ssrc, 0u);
}

TEST_F(RTPStreamTest, TheSendClockSendsEveryTwentyMillisecondsWhateverTheMicrophoneDelivers)
{
    // No microphone at all, and microphones whose sound server hands over capture in large
    // blocks: every tick sends a packet, the microphone's frames where it has them in hand,
    // silence where it has not, so that the peer and the routers between see a live call.
    struct Case {
        const char* name;
        int blockFrames; // 0: no microphone
    };
    const Case cases[] = {{"no microphone", 0}, {"100 ms blocks", 5}, {"1.9 s blocks", 95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = VirtualTime::create();
        auto sender = RTPStream::create(clock, std::make_shared<SeededRandom>(3));
        WireTap wire;
        sender->configure(wire.address(), 8);
        sender->start();
        const int ticks = 200;
        int spoken = 0;
        for (int i = 1; i <= ticks; ++i) {
            if (c.blockFrames > 0 && i % c.blockFrames == 0) {
                for (int k = 0; k < c.blockFrames; ++k)
                    sender->enqueue(constantFrame(160, 3000));
            }
            clock->advance(RTPStream::framePeriod);
        }
        const auto sent = packets(wire.takeAtLeast(ticks));
        sender->stop();
        ASSERT_EQ(sent.size(), std::size_t(ticks));
        for (std::size_t i = 1; i < sent.size(); ++i) {
            ASSERT_EQ(std::uint16_t(sent[i].sequence - sent[i - 1].sequence), 1) << i;
            ASSERT_EQ(sent[i].timestamp - sent[i - 1].timestamp, 160u) << i;
        }
        for (const auto& packet : sent)
            spoken += packet.payload != G711::encode(constantFrame(160, 0), 8);
        if (c.blockFrames == 0)
            EXPECT_EQ(spoken, 0);
        else
            EXPECT_GT(spoken, 0) << "the microphone is heard once its frames are in hand";
    }
}

TEST_F(RTPStreamTest, OnlyTheNewestSixMicrophoneFramesWait)
{
    connect(0);
    stream->start();
    for (std::int16_t i = 1; i <= 8; ++i)
        stream->enqueue(constantFrame(160, static_cast<std::int16_t>(i * 1000)));
    tick(10);
    const auto sent = packets(peer.takeAtLeast(10));
    ASSERT_EQ(sent.size(), 10u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(sent[i].payload, G711::encode(constantFrame(160, static_cast<std::int16_t>((i + 3) * 1000)), 0)) << i;
    for (std::size_t i = 6; i < 10; ++i)
        EXPECT_EQ(sent[i].payload, Bytes(160, 0xFF)) << "µ-law silence once they are gone";
}

TEST_F(RTPStreamTest, OnceSendingRunsAMicrophoneFrameWaitsOnlyForTheNextTick)
{
    connect();
    stream->start();
    // The microphone hands over each frame 10 ms before a tick. Sending starts with two in
    // hand, so each frame waits 30 ms, until half a second has shown that one frame is
    // enough: then one frame goes unsent and every later one leaves at the next tick.
    const int ticks = 80;
    for (int i = 0; i < ticks; ++i) {
        time->advance(10ms);
        stream->enqueue(numbered(i));
        time->advance(10ms);
    }
    const auto sent = packets(peer.takeAtLeast(ticks));
    ASSERT_EQ(sent.size(), std::size_t(ticks)) << "a packet every tick";
    EXPECT_FALSE(isNumbered(sent[0].payload)) << "silence while the first frame waits for the second";
    std::vector<int> frames;
    for (const auto& packet : sent)
        if (isNumbered(packet.payload))
            frames.push_back(number(packet.payload));
    std::vector<int> expected;
    for (int i = 0; i < ticks; ++i)
        if (i != 25) // cut after 25 sends
            expected.push_back(i);
    EXPECT_EQ(frames, expected);
    // Nothing is missing on the wire: the cut shortens what was said, not the stream.
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].timestamp - sent[i - 1].timestamp, 160u) << i;
}

TEST_F(RTPStreamTest, TheSendClockFollowsTheMicrophoneSoThatTheLatestFrameWaitsOnlyTheMargin)
{
    // The microphone hands over a frame every 20 ms at `phase` ms after the clock's start
    // (frame `late` comes `lateBy` ms after its time). Whatever the phase, after the first
    // half seconds every frame waits the margin for its tick: 4 ms, and 8 ms once a tick found
    // no frame, for five seconds; after that it is 4 ms again. Nothing is missing on the wire
    // but the one frame cut at the first half second (and the ticks an underrun leaves
    // empty).
    struct Case {
        int phase;
        int late;
        int lateBy;
        int margin;
        int frames = 150;
    };
    const Case cases[] = {
        {1, -1, 0, 4}, {7, -1, 0, 4}, {13, -1, 0, 4}, {19, -1, 0, 4}, {16, -1, 0, 4}, {10, 30, 6, 8}, {10, 30, 6, 4, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("phase " + std::to_string(c.phase) + " ms, late frame " + std::to_string(c.late) + ", "
                     + std::to_string(c.frames) + " frames");
        auto clock = VirtualTime::create();
        auto sender = RTPStream::create(clock, std::make_shared<SeededRandom>(7));
        WireTap wire;
        sender->configure(wire.address(), 8);
        sender->start();
        const auto start = clock->now();
        const int frames = c.frames;
        std::vector<std::pair<int, SteadyTime>> due; // frame, when it comes
        for (int i = 0; i < frames; ++i)
            due.emplace_back(i, start + std::chrono::milliseconds(c.phase + 20 * i + (i == c.late ? c.lateBy : 0)));
        std::vector<SteadyTime> sendTimes;
        // Taken off the socket as they come: a long run would overflow its buffer.
        std::vector<Bytes> onWire;
        std::size_t next = 0;
        for (int ms = 0; ms < 20 * frames + 40; ++ms) {
            while (next < due.size() && due[next].second <= clock->now())
                sender->enqueue(numbered(due[next++].first));
            const auto before = sender->stats().sent;
            clock->advance(1ms);
            if (sender->stats().sent > before)
                sendTimes.push_back(clock->now());
            if (ms % 100 == 0 || ms + 1 == 20 * frames + 40) {
                const auto more = wire.takeAtLeast(sendTimes.size() - onWire.size());
                onWire.insert(onWire.end(), more.begin(), more.end());
            }
        }
        const auto sent = packets(onWire);
        ASSERT_EQ(sent.size(), sendTimes.size());
        sender->stop();
        int cut = 0;
        std::optional<int> previous;
        for (std::size_t k = 0; k < sent.size(); ++k) {
            if (!isNumbered(sent[k].payload))
                continue; // silence where no frame was in hand
            const int n = number(sent[k].payload);
            if (previous) {
                cut += n - *previous - 1;
                EXPECT_GT(n, *previous);
            }
            previous = n;
            // The last second: settled.
            if (n < frames - 50)
                continue;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(sendTimes[k] - due[std::size_t(n)].second);
            EXPECT_GE(waited.count(), c.margin - 1) << "frame " << n;
            EXPECT_LE(waited.count(), c.margin + 1) << "frame " << n;
        }
        EXPECT_LE(cut, 1);
    }
}

TEST_F(RTPStreamTest, OnTheMicrophonesThreadAFrameDueForItsTickIsSentAsItComes)
{
    // Where the clocks tick on the thread that hands over the microphone's frames, a frame
    // that comes within the margin before its tick is sent at once: the tick would only have
    // waited for it. Still one packet leaves every 20 ms, none twice and none missing.
    for (int phase : {3, 11, 18}) {
        SCOPED_TRACE("phase " + std::to_string(phase) + " ms");
        auto clock = VirtualTime::create();
        auto sender = RTPStream::create(clock, std::make_shared<SeededRandom>(7));
        auto microphone = clock->makeQueue("microphone");
        sender->setClockQueue(microphone);
        WireTap wire;
        sender->configure(wire.address(), 8);
        sender->start();
        const auto start = clock->now();
        const int frames = 150;
        std::vector<SteadyTime> due;
        for (int i = 0; i < frames; ++i) {
            due.push_back(start + std::chrono::milliseconds(phase + 20 * i));
            microphone->postAt(due.back(), [&sender, i] { sender->enqueue(numbered(i)); });
        }
        std::vector<SteadyTime> sendTimes;
        std::vector<Bytes> onWire;
        const int length = 20 * frames;
        for (int ms = 0; ms < length; ++ms) {
            const auto before = sender->stats().sent;
            clock->advance(1ms);
            if (sender->stats().sent > before)
                sendTimes.push_back(clock->now());
            if (ms % 100 == 0 || ms + 1 == length) {
                const auto more = wire.takeAtLeast(sendTimes.size() - onWire.size());
                onWire.insert(onWire.end(), more.begin(), more.end());
            }
        }
        sender->stop();
        const auto sent = packets(onWire);
        ASSERT_EQ(sent.size(), sendTimes.size()) << "one packet at a time";
        // (Once the clock has moved toward the microphone, a packet may leave early once.)
        EXPECT_GE(sent.size(), std::size_t(length / 20 - 1));
        EXPECT_LE(sent.size(), std::size_t(length / 20 + 1));
        for (std::size_t k = 1; k < sent.size(); ++k)
            EXPECT_EQ(sent[k].timestamp - sent[k - 1].timestamp, 160u) << k;
        int settled = 0;
        for (std::size_t k = 0; k < sent.size(); ++k) {
            if (!isNumbered(sent[k].payload))
                continue;
            const int n = number(sent[k].payload);
            if (n < frames - 50)
                continue;
            ++settled;
            EXPECT_EQ(sendTimes[k], due[std::size_t(n)]) << "frame " << n;
        }
        EXPECT_GE(settled, 45);
    }
}

TEST_F(RTPStreamTest, FrameSourceTakesOverFromTheMicrophoneAndAWrongLengthSendsSilence)
{
    connect();
    stream->start();
    stream->enqueue(constantFrame(160, 500));
    stream->enqueue(constantFrame(160, 500));
    stream->enqueue(constantFrame(160, 500));
    int calls = 0;
    stream->setFrameSource([&calls] {
        ++calls;
        return calls == 2 ? constantFrame(100, 1234) : constantFrame(160, 1234);
    });
    tick(3);
    // Back to the microphone: the frames queued before the source was set are gone, and
    // silence goes out until new ones come.
    stream->setFrameSource(nullptr);
    tick(3);

    const auto sent = packets(peer.takeAtLeast(6));
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(sent[0].payload, G711::encode(constantFrame(160, 1234), 8));
    EXPECT_EQ(sent[1].payload, Bytes(160, 0xD5)); // A-law silence
    EXPECT_EQ(sent[2].payload, G711::encode(constantFrame(160, 1234), 8));
    for (std::size_t i = 3; i < 6; ++i)
        EXPECT_EQ(sent[i].payload, Bytes(160, 0xD5)) << i;
    EXPECT_EQ(stream->stats().sent, 6);
}

TEST_F(RTPStreamTest, FramesAreBroughtToTheCodecRateAndANewCodecStartsAFreshEncoder)
{
    connect(9);
    stream->start();
    const Frame narrow1 = sine(160, 440, 8000);
    const Frame narrow2 = sine(160, 440, 8000, 160);
    stream->enqueue(narrow1);
    stream->enqueue(narrow2);
    tick(2);
    G722Encoder reference;
    FrameResampler up(8000, 16000);
    auto sent = packets(peer.takeAtLeast(2));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].payloadType, 9);
    EXPECT_EQ(sent[0].payload, reference.encode(up.convert(narrow1)));
    EXPECT_EQ(sent[1].payload, reference.encode(up.convert(narrow2)));

    const Frame wide = sine(320, 1000, 16000);
    stream->configure(peer.address(), 8);
    stream->enqueue(wide);
    stream->enqueue(wide);
    tick(1);
    sent = packets(peer.takeAtLeast(1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, G711::encode(FrameResampler(16000, 8000).convert(wide), 8));

    // Back to G.722: the encoder starts from its initial state again.
    stream->configure(peer.address(), 9);
    tick(1);
    sent = packets(peer.takeAtLeast(1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, G722Encoder().encode(wide));
}

TEST_F(RTPStreamTest, HoldMusicInAWidebandCallLeavesNoImage)
{
    // Hold music is 8 kHz telephone audio; a G.722 call sends it at 16 kHz. The 1 kHz tone's
    // image at 7 kHz is what a far end would hear as a whistle.
    connect(9);
    LoopPlayer music(test::pcmTone(1000, 8000, 1.0, 0.25f), 0);
    stream->setFrameSource([&music] { return music.nextFrame(); });
    stream->start();
    tick(100);
    const auto sent = packets(peer.takeAtLeast(100));
    ASSERT_EQ(sent.size(), 100u);
    G722Decoder decoder;
    std::vector<std::int16_t> heard;
    for (const auto& packet : sent) {
        const auto decoded = decoder.decode(packet.payload);
        heard.insert(heard.end(), decoded.begin(), decoded.end());
    }
    const test::Spectrum spectrum(std::span<const std::int16_t>(heard), 16000, 32768);
    EXPECT_NEAR(spectrum.level(1000), test::decibels(0.25), 1.0);
    EXPECT_LE(spectrum.level(7000), spectrum.level(1000) - 60);
}

TEST_F(RTPStreamTest, AFrameSourceIsJudgedByTheRateItsFramesCarry)
{
    // 20 ms at 16 kHz is a whole frame for a narrowband call too: it is brought to 8 kHz, not
    // taken for a frame of the wrong length.
    connect(8);
    const Frame wide = sine(320, 1000, 16000);
    int calls = 0;
    stream->setFrameSource([&] { return ++calls == 1 ? wide : Frame{16000, std::vector<std::int16_t>(160, 1234)}; });
    stream->start();
    tick(2);
    const auto sent = packets(peer.takeAtLeast(2));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].payload, G711::encode(FrameResampler(16000, 8000).convert(wide), 8));
    EXPECT_EQ(sent[1].payload, Bytes(160, 0xD5)) << "10 ms at 16 kHz sends silence";
    EXPECT_EQ(sent[1].timestamp - sent[0].timestamp, 160u);
}

TEST_F(RTPStreamTest, NothingIsSentWithoutRemoteOrWhileSendingIsOffButTheTimestampRunsOn)
{
    stream->setFrameSource([] { return constantFrame(160, 42); });
    stream->start();
    tick(3); // no remote yet
    EXPECT_EQ(stream->stats().sent, 0);

    connect();
    tick();
    stream->setDirection(false, true);
    stream->enqueue(constantFrame(160, 1)); // refused while sending is off
    tick(4);
    stream->setDirection(true, true);
    tick();
    const auto sent = packets(peer.takeAtLeast(2));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::uint16_t(sent[1].sequence - sent[0].sequence), 1);
    EXPECT_EQ(sent[1].timestamp - sent[0].timestamp, 160u * 5);
    EXPECT_EQ(stream->stats().sent, 2);
}

// --- Receiving -----------------------------------------------------------------------------

struct ReceiveCase {
    std::string name;
    std::vector<Datagram> datagrams;
    std::int64_t received = 0;
    std::int64_t ignored = 0;
    std::int64_t malformed = 0;
    std::int64_t duplicate = 0;
    std::int64_t reordered = 0;
    std::int64_t lost = 0;
    std::int64_t buffered = 0;
    std::optional<std::uint8_t> lastIgnoredType = std::nullopt;
    std::optional<IPv4Address> remote = std::nullopt;     // the configured peer when absent
    std::optional<IPv4Address> lastSource = std::nullopt; // "–" when absent and nothing parsed
};

std::vector<Datagram> sequences(std::initializer_list<std::uint16_t> numbers, std::uint32_t ssrc = 0x11223344)
{
    std::vector<Datagram> out;
    for (std::uint16_t n : numbers)
        out.push_back({rtp(n, 8, ssrc), std::nullopt});
    return out;
}

TEST(RTPStreamReceive, CraftedDatagramsShowInTheCounters)
{
    auto time = VirtualTime::create();
    WireTap peer;
    const IPv4Address peerAddress = peer.address();
    const IPv4Address otherHost = address("127.0.0.2", peerAddress.port);
    const IPv4Address newPort = address("127.0.0.1", static_cast<std::uint16_t>(peerAddress.port + 1));

    Bytes padded = rtp(7);
    padded[0] |= 0x20;
    Bytes paddingZero = padded;
    paddingZero.back() = 0;
    Bytes paddingTooLong = padded;
    paddingTooLong.back() = 161;
    Bytes versionOne = rtp(7);
    versionOne[0] = 0x40;
    const Bytes good = rtp(7);
    Bytes cutExtension(good.begin(), good.begin() + 14);
    cutExtension[0] |= 0x10;
    Bytes csrcBeyondEnd(good.begin(), good.begin() + 40);
    csrcBeyondEnd[0] |= 0x0F;
    const Bytes headerOnly(good.begin(), good.begin() + 12);
    const Bytes tooShort(good.begin(), good.begin() + 5);

    std::vector<Datagram> ssrcChange = sequences({100, 101});
    ssrcChange.push_back({rtp(7000, 8, 0x55667788), std::nullopt});
    std::vector<Datagram> thirteen;
    for (std::uint16_t s = 100; s <= 112; ++s)
        thirteen.push_back({rtp(s), std::nullopt});

    const std::vector<ReceiveCase> cases = {
        {.name = "header without payload", .datagrams = {{headerOnly, {}}}, .malformed = 1},
        {.name = "shorter than a header", .datagrams = {{tooShort, {}}}, .malformed = 1},
        {.name = "version 1", .datagrams = {{versionOne, {}}}, .malformed = 1},
        {.name = "padding count 0", .datagrams = {{paddingZero, {}}}, .malformed = 1},
        {.name = "padding beyond the payload", .datagrams = {{paddingTooLong, {}}}, .malformed = 1},
        {.name = "extension cut off", .datagrams = {{cutExtension, {}}}, .malformed = 1},
        {.name = "CSRC list beyond the end", .datagrams = {{csrcBeyondEnd, {}}}, .malformed = 1},
        {.name = "foreign payload type", .datagrams = {{rtp(7, 101), {}}}, .ignored = 1, .lastIgnoredType = 101,
         .lastSource = peerAddress},
        {.name = "configured type from another host", .datagrams = {{rtp(7), otherHost}}, .ignored = 1,
         .lastSource = otherHost},
        {.name = "peer's host from a new port", .datagrams = {{rtp(7), newPort}}, .received = 1, .buffered = 1,
         .remote = newPort, .lastSource = newPort},
        {.name = "duplicate", .datagrams = sequences({100, 100}), .received = 1, .duplicate = 1, .buffered = 1,
         .lastSource = peerAddress},
        {.name = "reordered", .datagrams = sequences({100, 102, 101}), .received = 3, .reordered = 1, .buffered = 3,
         .lastSource = peerAddress},
        {.name = "gap", .datagrams = sequences({100, 103}), .received = 2, .lost = 2, .buffered = 2, .lastSource = peerAddress},
        {.name = "wrap-around", .datagrams = sequences({65534, 65535, 0, 1}), .received = 4, .buffered = 4,
         .lastSource = peerAddress},
        {.name = "SSRC change restarts", .datagrams = ssrcChange, .received = 3, .buffered = 1, .lastSource = peerAddress},
        {.name = "60 back restarts", .datagrams = sequences({1060, 1000}), .received = 2, .buffered = 1,
         .lastSource = peerAddress},
        {.name = "50 back is reordered", .datagrams = sequences({1060, 1010}), .received = 2, .reordered = 1, .buffered = 2,
         .lastSource = peerAddress},
        {.name = "jump ahead", .datagrams = sequences({100, 30000}), .received = 2, .lost = 29899, .buffered = 2,
         .lastSource = peerAddress},
        {.name = "thirteen in the buffer", .datagrams = thirteen, .received = 13, .buffered = 12, .lastSource = peerAddress},
    };

    for (const ReceiveCase& c : cases) {
        auto stream = RTPStream::create(time, std::make_shared<SeededRandom>(1));
        stream->configure(peerAddress, 8);
        for (const Datagram& d : c.datagrams)
            stream->handle(d.bytes, d.from.value_or(peerAddress));
        const RTPStream::Stats s = stream->stats();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.received, c.received);
        EXPECT_EQ(s.ignored, c.ignored);
        EXPECT_EQ(s.malformed, c.malformed);
        EXPECT_EQ(s.duplicate, c.duplicate);
        EXPECT_EQ(s.reordered, c.reordered);
        EXPECT_EQ(s.lost, c.lost);
        EXPECT_EQ(s.late, 0);
        EXPECT_EQ(s.bufferedPackets, c.buffered);
        EXPECT_EQ(s.lastIgnoredType, c.lastIgnoredType);
        EXPECT_EQ(s.remote, text(c.remote.value_or(peerAddress)));
        EXPECT_EQ(s.lastSource, c.lastSource ? text(*c.lastSource) : "–");
        stream->stop();
    }
}

TEST(RTPStreamReceive, NothingIsAcceptedBeforeThePeerIsKnown)
{
    auto time = VirtualTime::create();
    auto stream = RTPStream::create(time, std::make_shared<SeededRandom>(1));
    stream->handle(rtp(1), address("127.0.0.1", 4000));
    const auto s = stream->stats();
    EXPECT_EQ(s.ignored, 1);
    EXPECT_EQ(s.received, 0);
    EXPECT_EQ(s.remote, "– (noch unbekannt)");
    EXPECT_EQ(s.lastSource, "127.0.0.1:4000");
}

TEST_F(RTPStreamTest, PlayoutStartsAtThreeBufferedFromTheSmallestAndCountsOnAcrossTheWrap)
{
    connect();
    listen();
    stream->start();
    feed({65535, 65534});
    tick();
    EXPECT_TRUE(played.empty());
    feed({0});
    tick(3);
    EXPECT_EQ(played, (std::vector<Frame>{frameOf(65534), frameOf(65535), frameOf(0)}));
    EXPECT_EQ(stream->stats().concealed, 0);
}

// A receiving stream in virtual time, fed packets 1000, 1001, … at the given moments (ms from
// the start, one per packet), in order of arrival. Notes when each packet was handed out.
struct PlayoutRun {
    std::vector<std::optional<int>> handedOut; // ms from the start, per packet; none: never played
    RTPStream::Stats stats;
    int frames = 0; // frames handed out, concealed ones too
    int handedOutElsewhere = 0; // frames handed out off the playout queue given

    // `playoutQueue`: the playout clock ticks on a queue of its own (as on the thread that
    // feeds the speaker) instead of the stream's.
    explicit PlayoutRun(const std::vector<int>& arrivals, bool playoutQueue = false)
    {
        auto clock = VirtualTime::create();
        auto receiver = RTPStream::create(clock, std::make_shared<SeededRandom>(3));
        std::shared_ptr<SerialQueue> speaker = clock->makeQueue("speaker");
        if (playoutQueue)
            receiver->setClockQueue(speaker);
        WireTap far;
        receiver->configure(far.address(), 8);
        const auto start = clock->now();
        const int packets = int(arrivals.size());
        handedOut.assign(arrivals.size(), std::nullopt);
        // Played frames name their packet (modulo 64); concealed ones are faded and match none.
        int nextPacket = 0;
        receiver->setOnAudio([&](const Frame& frame) {
            ++frames;
            if (playoutQueue && !speaker->isCurrent())
                ++handedOutElsewhere;
            for (int k = nextPacket; k < packets && k < nextPacket + 64; ++k) {
                if (frame == frameOf(std::uint16_t(1000 + k))) {
                    handedOut[std::size_t(k)] = int(std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - start).count());
                    nextPacket = k + 1;
                    return;
                }
            }
        });
        receiver->start();
        std::vector<int> order(arrivals.size());
        for (int i = 0; i < packets; ++i)
            order[std::size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return arrivals[std::size_t(x)] < arrivals[std::size_t(y)]; });
        std::size_t next = 0;
        const int end = *std::max_element(arrivals.begin(), arrivals.end()) + 10;
        for (int ms = 0; ms < end; ++ms) {
            while (next < order.size() && arrivals[std::size_t(order[next])] <= ms) {
                receiver->handle(rtp(std::uint16_t(1000 + order[next])), far.address());
                ++next;
            }
            clock->advance(1ms);
        }
        receiver->stop();
        stats = receiver->stats();
    }

    // How long packet k waited from its arrival until it was handed out, in ms.
    int waited(const std::vector<int>& arrivals, int k) const { return handedOut[std::size_t(k)].value_or(-1000) - arrivals[std::size_t(k)]; }
};

// Packets every 20 ms from `phase` ms on, `extra(k)` ms later each.
std::vector<int> arrivalsAt(int phase, int packets, const std::function<int(int)>& extra)
{
    std::vector<int> arrivals;
    for (int k = 0; k < packets; ++k)
        arrivals.push_back(phase + 20 * k + extra(k));
    return arrivals;
}

TEST_F(RTPStreamTest, OnACleanStreamTheBufferDrainsFromThePrimingToTheMargin)
{
    // Playout starts with three packets in hand, as ever; then, whatever the clock's phase
    // against the arrivals, within two seconds every packet waits only the 3 ms margin: the
    // two packets the priming left waiting are not held for the whole call.
    for (int phase : {1, 9, 18}) {
        SCOPED_TRACE("phase " + std::to_string(phase) + " ms");
        const auto arrivals = arrivalsAt(phase, 250, [](int) { return 0; });
        const PlayoutRun run(arrivals);
        EXPECT_EQ(run.stats.concealed, 0);
        EXPECT_EQ(run.stats.late, 0);
        // The first packet waits for the priming's two more.
        EXPECT_GE(run.waited(arrivals, 0), 40);
        for (int k = 100; k < 247; ++k) {
            EXPECT_GE(run.waited(arrivals, k), 2) << "packet " << k;
            EXPECT_LE(run.waited(arrivals, k), 4) << "packet " << k;
        }
    }
}

TEST_F(RTPStreamTest, OnAQueueOfItsOwnThePlayoutClockTicksThereAndStillFollowsTheArrivals)
{
    // Ticking on the thread that feeds the speaker, each move of the clock toward the
    // arrivals stays on that queue too: the buffer drains to the margin as on the stream's own.
    const auto arrivals = arrivalsAt(13, 250, [](int) { return 0; });
    const PlayoutRun run(arrivals, true);
    EXPECT_GT(run.frames, 240);
    EXPECT_EQ(run.handedOutElsewhere, 0);
    EXPECT_EQ(run.stats.concealed, 0);
    for (int k = 100; k < 247; ++k) {
        EXPECT_GE(run.waited(arrivals, k), 2) << "packet " << k;
        EXPECT_LE(run.waited(arrivals, k), 4) << "packet " << k;
    }
}

TEST_F(RTPStreamTest, APacketLaterThanAnyBeforeIsConcealedOncePlayedAnywayAndRememberedForTwoSeconds)
{
    // Packet 150 comes `lateBy` ms late, more than the margin: its tick conceals it, and it
    // still plays next (none is lost, none dropped as late); the buffer is deeper by that
    // frame from then on. Only a packet that the next one overtook is dropped as late. Until
    // it is forgotten the packets after it wait for such a late one again (lateBy and the
    // margin), some three seconds on they are back at the margin.
    for (int lateBy : {8, 15, 35}) {
        SCOPED_TRACE("late by " + std::to_string(lateBy) + " ms");
        const bool overtaken = lateBy > 20;
        const auto arrivals = arrivalsAt(4, 600, [&](int k) { return k == 150 ? lateBy : 0; });
        const PlayoutRun run(arrivals);
        EXPECT_EQ(run.stats.concealed, 1);
        EXPECT_EQ(run.stats.late, overtaken ? 1 : 0);
        for (int k = 0; k < 597; ++k)
            EXPECT_EQ(run.handedOut[std::size_t(k)].has_value(), k != 150 || !overtaken) << "packet " << k;
        for (int k = 215; k < 240; ++k) {
            EXPECT_GE(run.waited(arrivals, k), lateBy + 2) << "packet " << k;
            EXPECT_LE(run.waited(arrivals, k), lateBy + 4) << "packet " << k;
        }
        for (int k = 320; k < 597; ++k) {
            EXPECT_GE(run.waited(arrivals, k), 2) << "packet " << k;
            EXPECT_LE(run.waited(arrivals, k), 4) << "packet " << k;
        }
    }
}

TEST_F(RTPStreamTest, UnderJitterTheBufferGrowsToTheLatestArrivalAndStopsConcealing)
{
    // Packets come up to 30 ms late, at random. The first late ones are concealed while the
    // buffer learns how late they come; after that nothing is concealed any more, and a
    // packet waits for its tick no longer than the latest one needs.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitter(0, 30);
    const auto arrivals = arrivalsAt(4, 500, [&](int) { return jitter(random); });
    const PlayoutRun run(arrivals);
    EXPECT_LE(run.stats.concealed, 4);
    EXPECT_EQ(run.stats.lost, 0);
    for (int k = 150; k < 497; ++k) {
        ASSERT_TRUE(run.handedOut[std::size_t(k)]) << "packet " << k << " was never played";
        EXPECT_GE(run.waited(arrivals, k), 2) << "packet " << k;
        // From the earliest possible arrival (no jitter) to the tick: at most the jitter's
        // range, the margin and a millisecond of rounding.
        EXPECT_LE(*run.handedOut[std::size_t(k)] - (4 + 20 * k), 34) << "packet " << k;
    }
}

TEST_F(RTPStreamTest, WhenTheSendersClockShiftsThePlayoutClockFollows)
{
    // From packet 100 on every packet comes `shiftBy` ms later (the sender's clock moved).
    // A shift beyond the margin costs one concealed frame; either way the packets are back
    // at the margin once the packets before the shift are forgotten.
    for (int shiftBy : {2, 10, 19, -15}) {
        SCOPED_TRACE("shift by " + std::to_string(shiftBy) + " ms");
        const auto arrivals = arrivalsAt(4, 500, [&](int k) { return k >= 100 ? shiftBy : 0; });
        const PlayoutRun run(arrivals);
        EXPECT_LE(run.stats.concealed, shiftBy > 3 ? 1 : 0);
        EXPECT_EQ(run.stats.late, 0);
        for (int k = 400; k < 497; ++k) {
            EXPECT_GE(run.waited(arrivals, k), 2) << "packet " << k;
            EXPECT_LE(run.waited(arrivals, k), 4) << "packet " << k;
        }
    }
}

TEST_F(RTPStreamTest, OverflowDropsTheSmallestAndPlayoutSkipsPastIt)
{
    connect();
    listen();
    stream->start();
    feed({100, 101, 102});
    tick();
    ASSERT_EQ(played.size(), 1u);
    for (std::uint16_t s = 103; s <= 114; ++s)
        feed(rtp(s)); // 101…114 is 14 packets: 101 and 102 go
    EXPECT_EQ(stream->stats().bufferedPackets, 12);
    tick();
    EXPECT_EQ(played.back(), frameOf(103));
}

TEST_F(RTPStreamTest, FiveMissingPacketsAreConcealedFadingAndTheSixthSilencesPlayout)
{
    connect();
    listen();
    stream->start();
    feed({10, 11, 12});
    tick(3);
    ASSERT_EQ(played.size(), 3u);
    tick(5);
    ASSERT_EQ(played.size(), 8u);
    for (std::size_t i = 3; i < 8; ++i) {
        for (std::size_t k = 0; k < played[i].size(); ++k)
            ASSERT_EQ(played[i][k], static_cast<std::int16_t>(static_cast<float>(played[i - 1][k]) * 0.94f)) << i;
    }
    EXPECT_LT(std::abs(played[7][0]), std::abs(played[2][0]));
    tick(); // the sixth miss: nothing is delivered
    EXPECT_EQ(played.size(), 8u);
    EXPECT_EQ(stream->stats().concealed, 5);

    // Unprimed again: one new packet is not enough, three are.
    feed({13});
    tick();
    EXPECT_EQ(played.size(), 8u);
    feed({14, 15});
    tick();
    ASSERT_EQ(played.size(), 9u);
    EXPECT_EQ(played.back(), frameOf(13));
}

TEST_F(RTPStreamTest, LatePacketsAreDroppedUnlessPlayoutIsConcealingWithAnEmptyBuffer)
{
    connect();
    listen();
    stream->start();
    feed({100, 101, 102, 103});
    tick(); // plays 100
    feed({100});
    EXPECT_EQ(stream->stats().late, 1);
    tick(3); // 101…103, the buffer is empty now
    tick();  // concealing
    EXPECT_EQ(stream->stats().concealed, 1);

    // The peer comes back from behind: playout starts over instead of dropping it.
    feed({102});
    auto s = stream->stats();
    EXPECT_EQ(s.late, 1);
    EXPECT_EQ(s.bufferedPackets, 1);
    const std::size_t before = played.size();
    tick();
    EXPECT_EQ(played.size(), before); // collecting three again
    feed({103, 104});
    tick();
    ASSERT_EQ(played.size(), before + 1);
    EXPECT_EQ(played.back(), frameOf(102));
}

TEST_F(RTPStreamTest, PlayoutDecodesOnlyThePayloadBetweenHeaderExtrasAndPadding)
{
    connect();
    listen();
    stream->start();
    // One CSRC, a one-word extension and four bytes of padding around the payload.
    Bytes packet = rtp(20, 8, 0x11223344, 0, Bytes{});
    packet[0] = 0x80 | 0x20 | 0x10 | 0x01;
    const Bytes extras{1, 2, 3, 4, 0xBE, 0xDE, 0x00, 0x01, 9, 9, 9, 9};
    packet.insert(packet.end(), extras.begin(), extras.end());
    const Bytes body = payloadFor(20);
    packet.insert(packet.end(), body.begin(), body.end());
    const Bytes padding{0, 0, 0, 4};
    packet.insert(packet.end(), padding.begin(), padding.end());
    feed(packet);
    feed({21, 22});
    tick();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], frameOf(20));
}

TEST_F(RTPStreamTest, WidebandPayloadsPlayAs320SamplesThroughTheStreamsDecoder)
{
    connect(9);
    listen();
    stream->start();
    G722Encoder encoder;
    std::vector<Bytes> payloads;
    for (std::uint16_t s = 0; s < 4; ++s) {
        payloads.push_back(encoder.encode(sine(320, 700, 16000, s * 320u)));
        feed(rtp(s, 9, 0x1, 0, payloads.back()));
    }
    tick(4);
    G722Decoder decoder;
    ASSERT_EQ(played.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(played[i].size(), 320u);
        EXPECT_EQ(played[i], (AudioFrame{16000, decoder.decode(payloads[i])}));
    }
}

TEST_F(RTPStreamTest, JitterFollowsArrivalOnTheQueueClock)
{
    connect();
    std::uint32_t timestamp = 5000;
    for (std::uint16_t s = 0; s < 5; ++s) {
        feed(rtp(s, 8, 1, timestamp));
        timestamp += 160;
        time->advance(20ms);
    }
    EXPECT_DOUBLE_EQ(stream->stats().jitterMs, 0.0);
    time->advance(10ms); // the next packet is 10 ms late: 80 clock units
    feed(rtp(5, 8, 1, timestamp));
    EXPECT_NEAR(stream->stats().jitterMs, 10.0 / 16.0, 1e-6);
}

// --- Statistics, direction and lifecycle ---------------------------------------------------

TEST_F(RTPStreamTest, FreshStatsAndDirectionFromTheTwoSwitches)
{
    auto s = stream->stats();
    EXPECT_EQ(s.remote, "– (noch unbekannt)");
    EXPECT_EQ(s.lastSource, "–");
    EXPECT_EQ(s.direction, MediaDirection::sendrecv);
    EXPECT_EQ(s.lost, 0);
    EXPECT_EQ(s.payloadType, 8);
    EXPECT_FALSE(s.lastIgnoredType);

    struct Case {
        bool send, receive;
        MediaDirection direction;
    };
    for (const Case& c : {Case{true, true, MediaDirection::sendrecv}, Case{true, false, MediaDirection::sendonly},
                          Case{false, true, MediaDirection::recvonly}, Case{false, false, MediaDirection::inactive}}) {
        stream->setDirection(c.send, c.receive);
        EXPECT_EQ(stream->stats().direction, c.direction);
    }
}

TEST_F(RTPStreamTest, ConfigureAndReceiveOffResetTheReceiveSide)
{
    connect();
    feed({1, 2, 5});
    EXPECT_EQ(stream->stats().lost, 2);
    stream->configure(peer.address(), 8);
    auto s = stream->stats();
    EXPECT_EQ(s.bufferedPackets, 0);
    EXPECT_EQ(s.lost, 0);
    EXPECT_EQ(s.received, 3); // counters stay

    feed({40, 41});
    stream->setDirection(true, false);
    EXPECT_EQ(stream->stats().bufferedPackets, 0);
}

TEST_F(RTPStreamTest, StopSilencesBothClocksAndKeepsTheStatistics)
{
    connect();
    listen();
    stream->setFrameSource([] { return constantFrame(160, 9); });
    stream->start();
    feed({1, 2, 3});
    tick(2);
    const auto before = stream->stats();
    EXPECT_EQ(before.sent, 2);
    EXPECT_EQ(played.size(), 2u);
    stream->stop();
    tick(5);
    stream->start(); // a stopped stream stays stopped
    tick(5);
    const auto after = stream->stats();
    EXPECT_EQ(after.sent, 2);
    EXPECT_EQ(after.received, 3);
    EXPECT_EQ(after.remote, text(peer.address()));
    EXPECT_EQ(played.size(), 2u);
    EXPECT_FALSE(stream->onAudio());
    EXPECT_FALSE(stream->frameSource());
}

TEST(RTPStreamLifetime, AReleasedStreamStopsReactingToItsClocks)
{
    auto time = VirtualTime::create();
    int frames = 0;
    {
        auto stream = RTPStream::create(time, std::make_shared<SeededRandom>(3));
        stream->setFrameSource([&frames] {
            ++frames;
            return AudioFrame::silence(8000);
        });
        stream->start();
        time->advance(40ms);
    }
    const int before = frames;
    time->advance(100ms);
    EXPECT_EQ(frames, before);
    EXPECT_EQ(before, 2);
}

// A call's stream runs its clocks and what a packet does on arrival on audio threads: every
// queue it makes asks for the raised priority before its first work.
TEST(RTPStreamThreads, EveryQueueOfTheStreamAsksForAnAudioThread)
{
    auto clock = VirtualTime::create();
    std::vector<std::string> raised;
    clock->setAudioThreadHook([&](const std::string& label) { raised.push_back(label); });
    auto stream = RTPStream::create(clock, std::make_shared<SeededRandom>(5));
    WireTap wire;
    stream->configure(wire.address(), 8);
    stream->start();
    clock->advance(RTPStream::framePeriod * 3);
    stream->stop();
    clock->runDue();
    std::sort(raised.begin(), raised.end());
    EXPECT_EQ(raised, (std::vector<std::string>{"reziziriza.rtp"}));
}

// --- DTMF ----------------------------------------------------------------------------------

TEST_F(RTPStreamTest, DigitFiveSendsSevenEventPacketsTwentyMillisecondsApart)
{
    stream->configure(peer.address(), 8, 96);
    stream->sendDTMF('5');
    std::vector<WirePacket> sent;
    for (int i = 0; i < 7; ++i) {
        time->runDue();
        auto now = packets(peer.takeAtLeast(1));
        ASSERT_EQ(now.size(), 1u) << "packet " << i << " leaves alone at " << 20 * i << " ms";
        sent.push_back(now[0]);
        time->advance(20ms - 1us);
        EXPECT_TRUE(peer.take(5ms).empty());
        time->advance(1us);
    }
    const std::uint16_t durations[7] = {160, 320, 480, 640, 800, 800, 800};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].payloadType, 96);
        EXPECT_EQ(sent[i].marker, i == 0);
        EXPECT_EQ(sent[i].timestamp, sent[0].timestamp);
        EXPECT_EQ(std::uint16_t(sent[i].sequence - sent[0].sequence), i);
        ASSERT_EQ(sent[i].payload.size(), 4u);
        EXPECT_EQ(sent[i].payload[0], 5);
        EXPECT_EQ(sent[i].payload[1], i >= 4 ? 0x8A : 0x0A);
        EXPECT_EQ(sent[i].payload[2] << 8 | sent[i].payload[3], durations[i]);
    }
    EXPECT_EQ(stream->stats().sent, 0); // events are not audio packets
}

TEST_F(RTPStreamTest, EventPacketsNeverCarryLowerNumbersThanAudioSentBeforeThem)
{
    connect();
    stream->setFrameSource([] { return constantFrame(160, 77); });
    stream->start();
    tick(3);
    stream->sendDTMF('#');
    tick(10);
    const auto sent = packets(peer.takeAtLeast(20));
    ASSERT_EQ(sent.size(), 20u); // 13 audio packets and 7 events, interleaved
    int events = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].payloadType == 101) {
            ++events;
            EXPECT_EQ(sent[i].payload[0], 11);
        }
        if (i > 0) {
            EXPECT_EQ(std::uint16_t(sent[i].sequence - sent[i - 1].sequence), 1) << "packet " << i << " on the wire";
        }
    }
    EXPECT_EQ(events, 7);
}

TEST_F(RTPStreamTest, OnlyDigitsStarAndHashAreSentAndOnlyToAKnownPeerWhileSending)
{
    stream->sendDTMF('1'); // no peer yet
    connect();
    for (char c : {'A', 'D', ' ', 'x', '\0'})
        stream->sendDTMF(c);
    stream->setDirection(false, true);
    stream->sendDTMF('1');
    time->advance(200ms);
    EXPECT_TRUE(peer.take(20ms).empty());

    stream->setDirection(true, true);
    stream->sendDTMF('*');
    time->advance(200ms);
    const auto sent = packets(peer.takeAtLeast(7));
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0].payload[0], 10);
}

} // namespace rtp_stream_test
} // namespace rz
