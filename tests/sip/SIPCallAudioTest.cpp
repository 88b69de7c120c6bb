// A call's audio through the whole client in virtual time: the engine on the in-memory sound
// server, the call's RTP stream, and a socket playing the far end. A tone into the
// microphone reaches the far end, the far end's tone reaches the speaker, in every codec; the
// engine runs at the codec's rate and stops with the call.

#include "SIPCallRig.h"

#include "media/AudioIO.h"
#include "media/AudioSignals.h"
#include "media/PlainCapture.h"
#include "media/G711.h"
#include "media/G722Decoder.h"
#include "media/G722Encoder.h"
#include "media/RTPPacket.h"
#include "platform/audio/FakeAudioBackend.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace {

using test::SIPCallRig;

struct AudioCall {
    explicit AudioCall(bool hd = false) : sound(FakeAudioBackend::withDevices()), r(sound, hd)
    {
        r.h.client->audio()->setSettings(test::plainCapture());
    }
    AudioIO& audio() { return *r.h.client->audio(); }

    // 20 ms of the tone into the microphone, then 20 ms of time, `frames` times.
    void speak(double frequency, int frames)
    {
        const auto tone = test::tone(frequency, 48000, 0.02 * frames, 0.3f);
        for (int i = 0; i < frames; ++i) {
            sound->feedMicrophone(std::span(tone).subspan(static_cast<std::size_t>(i) * 960, 960), 48000);
            r.h.advance(20ms);
        }
    }
    // What the far end heard, decoded, at 8 kHz (16 kHz for G.722).
    std::vector<std::int16_t> heard(std::uint8_t payloadType)
    {
        std::vector<std::int16_t> samples;
        G722Decoder g722;
        for (const auto& datagram : r.media.take(100ms)) {
            auto packet = RTPPacket::parse(datagram);
            if (!packet || packet->payloadType != payloadType)
                continue;
            auto decoded = payloadType == 9 ? g722.decode(packet->payload) : G711::decode(packet->payload, payloadType);
            samples.insert(samples.end(), decoded.begin(), decoded.end());
        }
        return samples;
    }
    // The far end sends `frames` packets of the tone, one every 20 ms.
    void farEndSays(double frequency, int frames, std::uint8_t payloadType, std::uint16_t ourPort)
    {
        const double rate = payloadType == 9 ? 16000 : 8000;
        const std::size_t frameLength = payloadType == 9 ? 320 : 160;
        const auto tone = test::tone(frequency, rate, 0.02 * frames, 0.3f);
        G722Encoder g722;
        const IPv4Address us{{127, 0, 0, 1}, ourPort};
        for (int i = 0; i < frames; ++i) {
            std::vector<std::int16_t> frame(frameLength);
            for (std::size_t k = 0; k < frameLength; ++k)
                frame[k] = static_cast<std::int16_t>(tone[static_cast<std::size_t>(i) * frameLength + k] * 32767);
            std::vector<std::uint8_t> packet;
            RTPPacket::writeHeader(packet, i == 0, payloadType, static_cast<std::uint16_t>(100 + i), static_cast<std::uint32_t>(160 * i), 4242);
            const auto payload = payloadType == 9 ? g722.encode(frame) : G711::encode(frame, payloadType);
            packet.insert(packet.end(), payload.begin(), payload.end());
            r.media.send(packet, us);
            // The stream takes the datagram in on its own socket before the clock moves on.
            r.h.waitFor([&] { return r.h.client->diagnostics()->packetsReceived > i; }, 1000ms);
            r.h.advance(20ms);
        }
    }
    std::uint16_t ourRTPPort()
    {
        const std::string local = r.h.client->diagnostics()->localRTP;
        return static_cast<std::uint16_t>(std::stoi(local.substr(local.find(':') + 1)));
    }

    std::shared_ptr<FakeAudioBackend> sound;
    SIPCallRig r;
};

TEST(SIPCallAudio, ToneGoesBothWaysInEveryCodec)
{
    const struct {
        std::uint8_t payloadType;
        bool hd;
        const char* codec;
    } cases[] = {{0, false, "G.711 µ-law (PCMU)"}, {8, false, "G.711 A-law (PCMA)"}, {9, true, "G.722 HD (16 kHz)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        AudioCall call(c.hd);
        call.r.ring("in1@fritz.box", call.r.sdp({c.payloadType}));
        call.r.h.client->answer();
        const auto ok = call.r.next();
        call.r.deliver(call.r.request("ACK", "in1@fritz.box", 1, {"To: " + ok.message.header("to").value_or("")}));
        call.r.h.run();
        EXPECT_EQ(call.r.eventsOf<SIPEvent::CodecInfo>(), std::vector{SIPEvent::CodecInfo{c.hd}});
        EXPECT_EQ(call.audio().wideband(), c.hd);
        EXPECT_TRUE(call.audio().stats().running);
        const auto diagnostics = call.r.h.client->diagnostics();
        EXPECT_EQ(diagnostics->codec, c.codec);
        EXPECT_TRUE(diagnostics->audio.running) << "the snapshot carries the engine's statistics";

        // Microphone to far end.
        call.speak(1000, 50);
        const auto heard = call.heard(c.payloadType);
        ASSERT_GE(heard.size(), std::size_t(40 * (c.hd ? 320 : 160)));
        const auto steady = std::span(heard).subspan(heard.size() / 4);
        EXPECT_GT(test::toneShare(steady, 1000, c.hd ? 16000 : 8000), 0.8);

        // Far end to speaker.
        call.sound->clearPlayed();
        call.farEndSays(440, 50, c.payloadType, call.ourRTPPort());
        const auto played = call.sound->played();
        ASSERT_FALSE(played.empty());
        const double rate = call.sound->openOutputs().at(0).rate;
        const auto tail = std::span(played).subspan(played.size() / 3);
        EXPECT_GT(test::toneShare(tail, 440, rate), 0.8);
    }
}

TEST(SIPCallAudio, AnAnswerInAnotherRateRestartsTheEarlyMediaEngine)
{
    AudioCall call(true);
    const auto invite = call.r.dial();
    call.r.respond(invite, 183, "Session Progress", {}, call.r.sdp({8}));
    call.r.h.run();
    EXPECT_FALSE(call.audio().wideband());
    EXPECT_TRUE(call.audio().stats().running);
    call.r.respond(invite, 200, "OK", {}, call.r.sdp({9, 8}));
    call.r.h.run();
    EXPECT_TRUE(call.audio().wideband());
    EXPECT_TRUE(call.audio().stats().running);
    EXPECT_EQ(call.r.h.events, (std::vector{SIPEvent::remoteRinging(), SIPEvent::codecInfo(false), SIPEvent::codecInfo(true),
                                            SIPEvent::callConnected()}));
    EXPECT_EQ(call.r.h.client->diagnostics()->codec, "G.722 HD (16 kHz)");
}

TEST(SIPCallAudio, TheEngineStopsWithTheCallAndForgetsTheMutes)
{
    AudioCall call;
    call.r.connectOutgoing();
    call.r.h.run();
    ASSERT_TRUE(call.audio().stats().running);
    call.audio().setInputMuted(true);
    call.audio().setOutputMuted(true);
    call.r.h.client->hangUp();
    call.r.next();
    call.r.h.run();
    EXPECT_FALSE(call.audio().stats().running);
    EXPECT_FALSE(call.audio().inputMuted());
    EXPECT_FALSE(call.audio().outputMuted());
    EXPECT_FALSE(call.audio().onFrame()) << "the microphone no longer feeds the ended call";
}

TEST(SIPCallAudio, WithoutRemoteMediaTheEngineStaysOff)
{
    AudioCall call;
    const auto invite = call.r.dial();
    call.r.respond(invite, 200, "OK", {}, call.r.sdp({18}));
    call.r.h.run();
    EXPECT_EQ(call.r.h.events, std::vector{SIPEvent::callConnected()});
    EXPECT_FALSE(call.audio().stats().running);
}

TEST(SIPCallAudio, TheEnginesNoticesReachTheOwner)
{
    AudioCall call;
    AudioSettings settings = test::plainCapture();
    settings.inputDeviceID = "unplugged_headset";
    call.audio().setSettings(settings);
    call.r.connectIncoming();
    call.r.h.run();
    const auto notices = call.r.eventsOf<SIPEvent::AudioNotice>();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.starts_with("Das gewählte Mikrofon ist nicht verfügbar")) << notices[0].text;
}

} // namespace
} // namespace rz
