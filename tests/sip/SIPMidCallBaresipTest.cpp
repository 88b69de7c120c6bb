// Holding and passing on real calls on 127.0.0.1, with baresip as the telephone at the far
// end: we hold with music and by re-INVITE and resume (what baresip receives shows it), baresip
// holds and resumes us, and a blind transfer through kamailio, where the baresip we talk to
// is connected with a second one. baresip sends a tone of its own and dumps what it receives;
// where our side's sound matters, a private PulseAudio plays our tone into the microphone.

#include "RealTimeClient.h"

#include "media/audio/AudioIO.h"
#include "media/audio/AudioSignals.h"
#include "media/audio/PlainCapture.h"
#include "platform/audio/PulseAudioBackend.h"
#include "support/BaresipPeer.h"
#include "support/CallSoundLines.h"
#include "support/KamailioConfig.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace rz {
namespace mid_call_baresip {

using test::BaresipPeer;
using test::PeerProcess;
using test::PulseAudioServer;
using test::RealTimeClient;

const bool isolated = PulseAudioServer::isolateThisProcess();

constexpr double ourTone = 1000;
constexpr double musicTone = 400;

SIPConfig account(std::uint16_t port)
{
    SIPConfig config;
    config.username = "620";
    config.password = "secret";
    config.displayName = "Büro";
    config.domain = "127.0.0.1";
    config.port = port;
    return config;
}

std::size_t countOf(const RealTimeClient& us, const SIPEvent& event)
{
    const auto events = us.events();
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

// Waits until `event` has arrived `times` times.
bool waitForCount(RealTimeClient& us, const SIPEvent& event, std::size_t times, std::chrono::milliseconds limit = 5000ms)
{
    return us.waitFor([&](const std::vector<SIPEvent>& events) { return std::size_t(std::count(events.begin(), events.end(), event)) >= times; },
                      limit);
}

// Each quarter second of a recording as `mark` when it holds the tone, else '.'.
std::string toneMap(std::span<const std::int16_t> samples, int rate, double frequency, char mark)
{
    std::string map;
    const std::size_t window = static_cast<std::size_t>(rate / 4);
    for (std::size_t at = 0; window > 0 && at + window <= samples.size(); at += window) {
        const auto part = samples.subspan(at, window);
        map += test::rms(part) > 0.02 && test::toneShare(part, frequency, rate) > 0.6 ? mark : '.';
    }
    return map;
}

TEST(BaresipHold, WeHoldWithMusicAndByReinviteAndTheCallComesBack)
{
    test::requireTools({"baresip", "pulseaudio", "pacat", "parec"});
    ASSERT_TRUE(isolated);
    PulseAudioServer pulse(test::callSoundDevices);
    ASSERT_TRUE(pulse.running()) << pulse.log();
    pulse.setDefaultSink("speakers");
    pulse.setDefaultSource("mic");
    test::TempDir files("rz-baresip-hold");

    BaresipPeer::Options options;
    options.user = "621";
    options.codecs = "PCMA";
    options.lifetime = 25s;
    BaresipPeer baresip(options);
    ASSERT_TRUE(baresip.started()) << baresip.log();

    PulseAudioBackend::Options sound;
    sound.server = pulse.address();
    RealTimeClient us(std::make_shared<PulseAudioBackend>(sound));
    us.client->audio()->setSettings(test::plainCapture());
    us.client->setHoldMusic(test::pcmTone(musicTone, 8000, 2, 0.4f));

    // Our tone into the microphone line; our speaker recorded.
    test::CallSoundLines lines(pulse, files.path(), test::tone(ourTone, 16000, 20, 0.4f));
    ASSERT_TRUE(lines.started());

    us.client->registerAccount(account(baresip.sipPort()));
    ASSERT_TRUE(us.waitFor(RealTimeClient::registrationSettled, 5s));
    us.client->dial("621");
    ASSERT_TRUE(us.waitFor(SIPEvent::callConnected(), 5s)) << baresip.log();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto d = us.client->diagnostics();
        return d && d->packetsSent >= 25 && d->audio.buffersPlayed >= 25;
    }, 10s));
    std::this_thread::sleep_for(1500ms);

    // With music and without signalling: baresip's dump goes on.
    us.client->setLocalHold(true);
    ASSERT_TRUE(us.waitFor(SIPEvent::holdChanged(true, false), 2s));
    std::this_thread::sleep_for(1500ms);
    us.client->setLocalHold(false);
    ASSERT_TRUE(us.waitFor(SIPEvent::holdChanged(false, false), 2s));
    std::this_thread::sleep_for(1500ms);

    // By re-INVITE without music: nothing flows either way until we resume.
    us.client->setHoldMusic(std::nullopt);
    us.client->setHold(true);
    ASSERT_TRUE(waitForCount(us, SIPEvent::holdChanged(true, false), 2)) << baresip.log();
    std::this_thread::sleep_for(300ms);
    const auto held = *us.client->diagnostics();
    std::this_thread::sleep_for(1000ms);
    const auto stillHeld = *us.client->diagnostics();
    EXPECT_LE(stillHeld.packetsSent - held.packetsSent, 2);
    EXPECT_LE(stillHeld.packetsReceived - held.packetsReceived, 2);
    us.client->setHold(false);
    ASSERT_TRUE(waitForCount(us, SIPEvent::holdChanged(false, false), 2)) << baresip.log();
    std::this_thread::sleep_for(2000ms);
    const auto resumed = *us.client->diagnostics();
    EXPECT_GE(resumed.packetsSent - stillHeld.packetsSent, 25) << "we talk again";
    EXPECT_GE(resumed.packetsReceived - stillHeld.packetsReceived, 25) << "baresip talks again";
    EXPECT_FALSE(us.has(SIPEvent::holdFailed("Die FRITZ!Box hat nicht geantwortet.")));

    lines.stopRecording();
    us.client->hangUp();
    ASSERT_TRUE(test::waitUntil([&] { return baresip.log().find("session closed") != std::string::npos; }, 5s)) << baresip.log();

    // baresip heard our tone, the hold music, and our tone again.
    const auto dump = baresip.receivedRecording();
    ASSERT_TRUE(dump) << baresip.log();
    const auto received = BaresipPeer::readWav(*dump);
    std::string map = toneMap(received.samples, received.rate, ourTone, 'o');
    const std::string musicMap = toneMap(received.samples, received.rate, musicTone, 'm');
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (map[i] == '.')
            map[i] = musicMap[i];
    }
    const auto music1 = map.find("mmm");
    ASSERT_NE(music1, std::string::npos) << map;
    EXPECT_NE(map.substr(0, music1).find("ooo"), std::string::npos) << map;
    EXPECT_NE(map.substr(music1).find("ooo"), std::string::npos) << map;

    // We heard baresip, nothing while we held, and baresip again at the end (the sound server
    // may take a moment to play again after the pause).
    const std::string heard = toneMap(lines.speaker(), 16000, options.toneFrequency, 'b');
    ASSERT_GT(heard.size(), 8u);
    const auto first = heard.find("bbb");
    ASSERT_NE(first, std::string::npos) << heard;
    EXPECT_NE(heard.find("....", first), std::string::npos) << heard;
    EXPECT_NE(heard.substr(heard.size() - 8).find("bb"), std::string::npos) << heard;
}

TEST(BaresipHold, ThePeerHoldsAndResumesUs)
{
    test::requireTools({"baresip"});
    BaresipPeer::Options options;
    options.user = "621";
    options.codecs = "PCMA";
    options.lifetime = 20s;
    BaresipPeer baresip(options);
    ASSERT_TRUE(baresip.started()) << baresip.log();
    RealTimeClient us;
    us.client->registerAccount(account(baresip.sipPort()));
    ASSERT_TRUE(us.waitFor(RealTimeClient::registrationSettled, 5s));
    us.client->dial("621");
    ASSERT_TRUE(us.waitFor(SIPEvent::callConnected(), 5s)) << baresip.log();

    ASSERT_TRUE(baresip.command("hold"));
    ASSERT_TRUE(us.waitFor(SIPEvent::holdChanged(false, true), 5s)) << baresip.log();
    EXPECT_EQ(us.client->diagnostics()->direction, MediaDirection::recvonly) << "our microphone is not sent";
    ASSERT_TRUE(baresip.command("resume"));
    ASSERT_TRUE(us.waitFor(SIPEvent::holdChanged(false, false), 5s)) << baresip.log();
    EXPECT_EQ(us.client->diagnostics()->direction, MediaDirection::sendrecv);
    EXPECT_EQ(countOf(us, SIPEvent::callConnected()), 1u);
    us.client->hangUp();
}

TEST(BaresipTransfer, TheTransfereeEndsUpTalkingToTheTarget)
{
    test::requireTools({"baresip", "kamailio"});
    test::TempDir kamailioDir("rz-kamailio");
    test::KamailioConfig config;
    config.users = {{"620", "secret"}, {"621", "secret2"}, {"622", "secret3"}};
    auto kamailio = config.start(kamailioDir.path());
    ASSERT_TRUE(kamailio);
    ASSERT_TRUE(kamailio->running()) << kamailio->log();

    // The one we talk to, and the target it is passed on to; each sends a tone of its own.
    BaresipPeer::Options transferee;
    transferee.user = "621";
    transferee.password = "secret2";
    transferee.registrarPort = config.port;
    transferee.viaRegistrar = true;
    transferee.codecs = "PCMA";
    transferee.toneFrequency = 600;
    transferee.lifetime = 25s;
    BaresipPeer first(transferee);
    ASSERT_TRUE(first.started()) << first.log();
    BaresipPeer::Options target = transferee;
    target.user = "622";
    target.password = "secret3";
    target.toneFrequency = 900;
    BaresipPeer second(target);
    ASSERT_TRUE(second.started()) << second.log();

    RealTimeClient us;
    us.client->registerAccount(account(config.port));
    ASSERT_TRUE(us.waitFor(SIPEvent::registration(RegistrationStatus::registered()), 5s)) << kamailio->log();
    us.client->dial("621");
    ASSERT_TRUE(us.waitFor(SIPEvent::callConnected(), 5s)) << first.log() << kamailio->log();

    us.client->transferCall("622");
    ASSERT_TRUE(us.waitFor(SIPEvent::callEnded(std::nullopt), 10s)) << first.log() << second.log() << kamailio->log();
    std::vector<SIPEvent> tail;
    for (const SIPEvent& event : us.events()) {
        if (event.as<SIPEvent::AnnouncementPhase>() || event.as<SIPEvent::CallEnded>() || event.as<SIPEvent::TransferFailed>())
            tail.push_back(event);
    }
    EXPECT_EQ(tail, (std::vector{SIPEvent::announcementPhase("Wird vermittelt …"), SIPEvent::callEnded(std::nullopt)}));
    const std::vector<std::string> signalling = us.signalling();
    const auto refer = std::find(signalling.begin(), signalling.end(), "> REFER");
    ASSERT_NE(refer, signalling.end()) << testing::PrintToString(signalling);
    EXPECT_NE(std::find(refer, signalling.end(), "< NOTIFY"), signalling.end()) << testing::PrintToString(signalling);
    EXPECT_NE(std::find(refer, signalling.end(), "> BYE"), signalling.end()) << testing::PrintToString(signalling);

    // The target talks to the transferee now, and hears its tone.
    ASSERT_TRUE(test::waitUntil([&] { return second.log().find("Call established: sip:621@") != std::string::npos; }, 5s)) << second.log();
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(second.command("hangup"));
    ASSERT_TRUE(test::waitUntil([&] { return second.log().find("terminated") != std::string::npos; }, 5s)) << second.log();
    const auto dump = second.receivedRecording();
    ASSERT_TRUE(dump) << second.log();
    const auto heard = BaresipPeer::readWav(*dump);
    ASSERT_GT(heard.samples.size(), std::size_t(heard.rate / 2)) << second.log();
    const auto middle = std::span<const std::int16_t>(heard.samples).subspan(heard.samples.size() / 4, heard.samples.size() / 2);
    EXPECT_GT(test::toneShare(middle, transferee.toneFrequency, heard.rate), 0.7);
    kamailio->stop();
}

} // namespace mid_call_baresip
} // namespace rz
