// A call's audio through the whole client in virtual time: the engine on the in-memory sound
// server, the call's RTP stream, and a socket playing the far end. A tone into the
// microphone reaches the far end, the far end's tone reaches the speaker, in every codec; the
// engine runs at the codec's rate and stops with the call.

#include "FarEnd.h"
#include "SIPCallRig.h"

#include "media/audio/AudioIO.h"
#include "media/audio/AudioSignals.h"
#include "media/audio/PlainCapture.h"
#include "platform/audio/FakeAudioBackend.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_audio_test {

using test::SIPCallRig;

// AudioCall ties the fake sound server to the call rig and moves microphone samples and the
// virtual clock forward together, so no test here sleeps. Each test brings up a call with SIP
// messages passed through the rig, lets the client run, and then reads the engine's state, the
// owner's events or the diagnostics. The codec test also exchanges tones with a FarEnd on the
// call's media and judges them by their share of the expected frequency, because a lossy codec
// does not return the same samples.
struct AudioCall {
    explicit AudioCall(bool hd = false) : sound(FakeAudioBackend::withDevices()), r(sound, hd)
    {
        r.h.client->audio()->setSettings(test::plainCapture());
    }
    AudioIO& audio() { return *r.h.client->audio(); }

    // 20 ms of the tone into the microphone, then 20 ms of time, `frames` times.
    void speak(double frequency, int frames)
    {
        // One tone is made for the whole stretch and cut into pieces of 960 samples (20 ms at
        // 48000 Hz), so its phase runs on across the cuts. With 50 frames it lasts 1 s, and the
        // last piece covers samples 47040 to 47999.
        const auto tone = test::tone(frequency, 48000, 0.02 * frames, 0.3f);
        for (int i = 0; i < frames; ++i) {
            sound->feedMicrophone(std::span(tone).subspan(static_cast<std::size_t>(i) * 960, 960), 48000);
            r.h.advance(20ms);
        }
    }

    // Must stay declared before r: members are initialised in this order, and r is built from
    // sound.
    std::shared_ptr<FakeAudioBackend> sound;
    SIPCallRig r;
};

TEST(SIPCallAudio, ToneGoesBothWaysInEveryCodec)
{
    // The numbers are the static RTP payload types. hd serves twice, as the client's setting and
    // as the wideband state expected afterwards.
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
        // The ACK repeats the To of the client's 200, whose tag names the dialog.
        call.r.deliver(call.r.request("ACK", "in1@fritz.box", 1, {"To: " + ok.message.header("to").value_or("")}));
        call.r.h.run();
        EXPECT_EQ(call.r.eventsOf<SIPEvent::CodecInfo>(), std::vector{SIPEvent::CodecInfo{c.hd}});
        EXPECT_EQ(call.audio().wideband(), c.hd);
        EXPECT_TRUE(call.audio().stats().running);
        const auto diagnostics = call.r.h.client->diagnostics();
        EXPECT_EQ(diagnostics->codec, c.codec);
        EXPECT_TRUE(diagnostics->audio.running) << "the snapshot carries the engine's statistics";

        // Microphone to far end.
        test::FarEnd far(call.r.h, call.r.media, c.payloadType);
        call.speak(1000, 50);
        const auto heard = far.heard();
        // 50 frames were spoken and 40 must arrive, which leaves room for delay at the start: at
        // least 12800 samples at 16 kHz or 6400 at 8 kHz.
        ASSERT_GE(heard.size(), std::size_t(40 * (c.hd ? 320 : 160)));
        // Leaves out the first quarter, where the sound may still be settling.
        const auto steady = std::span(heard).subspan(heard.size() / 4);
        EXPECT_GT(test::toneShare(steady, 1000, c.hd ? 16000 : 8000), 0.8);

        // Far end to speaker.
        call.sound->clearPlayed();
        far.say(call.r.h.internals().callStream(), 440, 50);
        const auto played = call.sound->played();
        ASSERT_FALSE(played.empty());
        // Played samples are in the rate of the opened output, which need not be the codec's, so
        // the tone is measured against that.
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
    // The early media ran on PCMA alone. This answer puts G.722 first, so the running engine has
    // to change from narrowband to wideband.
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
    // Both mutes are set first, so that finding them off after the hang-up shows a reset and not
    // just the default.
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
    // Payload type 18 is G.729, which gives the engine nothing to run. The call still connects,
    // but no CodecInfo event comes before it.
    call.r.respond(invite, 200, "OK", {}, call.r.sdp({18}));
    call.r.h.run();
    EXPECT_EQ(call.r.h.events, std::vector{SIPEvent::callConnected()});
    EXPECT_FALSE(call.audio().stats().running);
}

TEST(SIPCallAudio, TheEnginesNoticesReachTheOwner)
{
    AudioCall call;
    AudioSettings settings = test::plainCapture();
    // Replaces the rig's plain settings before the call exists, because the device is looked for
    // when the call starts the engine.
    settings.inputDeviceID = "unplugged_headset";
    call.audio().setSettings(settings);
    call.r.connectIncoming();
    call.r.h.run();
    const auto notices = call.r.eventsOf<SIPEvent::AudioNotice>();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.starts_with("Das gewählte Mikrofon ist nicht verfügbar")) << notices[0].text;
}

} // namespace sip_call_audio_test
} // namespace rz
