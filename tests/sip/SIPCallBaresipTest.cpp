// Real calls on 127.0.0.1 between the client with its audio engine on a private PulseAudio,
// and baresip as the telephone at the far end; directly, and through kamailio as registrar
// and proxy that challenges every INVITE. The test plays a tone into our microphone (a null
// sink whose monitor feeds the default source) and records our speaker (the default sink's
// monitor); baresip sends a tone of its own and dumps what it receives.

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
namespace sip_call_baresip_test {

using test::BaresipPeer;
using test::PeerProcess;
using test::PulseAudioServer;
using test::RealTimeClient;
using test::TempDir;

const bool isolated = PulseAudioServer::isolateThisProcess();

constexpr double ourTone = 1000;   // played into our microphone
constexpr double theirTone = 700;  // baresip's microphone

struct Case {
    const char* codec;    // baresip's name for it
    const char* shown;    // our diagnostics' name for it
    bool hd;
    bool weCall;          // our client dials; otherwise baresip does
    bool throughKamailio;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.codec << (c.weCall ? ", we call" : ", they call") << (c.throughKamailio ? ", through kamailio" : ", directly");
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    const Case& c = info.param;
    std::string codec = c.codec;
    codec = codec.substr(0, codec.find('/'));
    return codec + (c.weCall ? "_WeCall" : "_TheyCall") + (c.throughKamailio ? "_ThroughKamailio" : "_Direct");
}

// Everything one call needs: sound server, far end, maybe kamailio, and our client.
class BaresipCall : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        test::requireTools({"baresip", "pulseaudio", "pacat", "parec"});
        if (GetParam().throughKamailio)
            test::requireTools({"kamailio"});
        ASSERT_TRUE(isolated);
        ASSERT_TRUE(pulse.running()) << pulse.log();
        pulse.setDefaultSink("speakers");
        pulse.setDefaultSource("mic");

        if (GetParam().throughKamailio) {
            kamailioConfig.users = {{"620", "secret"}, {"621", "secret2"}};
            kamailio = kamailioConfig.start(kamailioDir.path());
            ASSERT_TRUE(kamailio);
            ASSERT_TRUE(kamailio->running()) << kamailio->log();
        }

        BaresipPeer::Options options;
        options.user = "621";
        options.codecs = GetParam().codec;
        options.toneFrequency = theirTone;
        options.lifetime = 25s;
        if (GetParam().throughKamailio)
            options.registrarPort = kamailioConfig.port;
        baresip = std::make_unique<BaresipPeer>(options);
        ASSERT_TRUE(baresip->started()) << baresip->log();

        PulseAudioBackend::Options sound;
        sound.server = pulse.address();
        us = std::make_unique<RealTimeClient>(std::make_shared<PulseAudioBackend>(sound));
        // Nothing in our chain may change the tone but the codec.
        us->client->audio()->setSettings(test::plainCapture());
        us->client->setHDEnabled(GetParam().hd);

        SIPConfig account;
        account.username = "620";
        account.password = "secret";
        account.displayName = "Büro";
        account.domain = "127.0.0.1";
        // Without a registrar, baresip itself is where our requests go (and what it answers
        // to REGISTER does not matter: the socket stays open either way).
        account.port = GetParam().throughKamailio ? kamailioConfig.port : baresip->sipPort();
        us->client->registerAccount(account);
        ASSERT_TRUE(us->waitFor(RealTimeClient::registrationSettled, 5s));
        if (GetParam().throughKamailio) {
            ASSERT_TRUE(us->has(SIPEvent::registration(RegistrationStatus::registered()))) << kamailio->log();
        }
    }

    void TearDown() override
    {
        us.reset();
        sound.reset();
        baresip.reset();
        if (kamailio)
            kamailio->stop();
    }

    // Our tone into the microphone line, and a recording of our speaker, both running.
    void startSound()
    {
        sound = std::make_unique<test::CallSoundLines>(pulse, files.path(), test::tone(ourTone, 16000, 12, 0.4f));
        ASSERT_TRUE(sound->started());
    }

    // Places the call in the case's direction and waits until both sides talk.
    void connect()
    {
        if (GetParam().weCall) {
            us->client->dial("621");
        } else {
            const std::uint16_t target = GetParam().throughKamailio ? kamailioConfig.port : us->signallingPort();
            ASSERT_TRUE(baresip->command("dial", "sip:620@127.0.0.1:" + std::to_string(target)));
            ASSERT_TRUE(us->waitFor([](const std::vector<SIPEvent>& events) {
                return std::any_of(events.begin(), events.end(), [](const SIPEvent& e) { return e.as<SIPEvent::IncomingCall>() != nullptr; });
            }, 5s)) << baresip->log();
            us->client->answer();
        }
        ASSERT_TRUE(us->waitFor(SIPEvent::callConnected(), 5s)) << baresip->log() << (kamailio ? kamailio->log() : "");
        if (GetParam().weCall && GetParam().throughKamailio) {
            // kamailio let the INVITE through only with credentials.
            const std::vector<std::string> summaries = us->signalling();
            EXPECT_EQ(std::count(summaries.begin(), summaries.end(), "< 407 Proxy Authentication Required \u00B7 INVITE"), 1)
                << testing::PrintToString(summaries);
            EXPECT_EQ(std::count(summaries.begin(), summaries.end(), "> INVITE"), 2) << testing::PrintToString(summaries);
        }
    }

    std::string diagnosticsText()
    {
        auto d = us->client->diagnostics();
        if (!d)
            return "no call";
        return d->codec + " remote " + d->remoteRTP + " sent " + std::to_string(d->packetsSent) + " received " +
               std::to_string(d->packetsReceived) + " ignored " + std::to_string(d->packetsIgnored) + "; audio: captured "
             + std::to_string(d->audio.framesCaptured) + " played " + std::to_string(d->audio.buffersPlayed) + " dropped "
             + std::to_string(d->audio.buffersDropped) + " input " + d->audio.inputDevice + " output " + d->audio.outputDevice
             + " converter " + d->audio.converter + " error " + d->audio.lastError.value_or("-");
    }

    PulseAudioServer pulse{test::callSoundDevices};
    TempDir files{"rz-baresip-call"};
    TempDir kamailioDir{"rz-kamailio"};
    test::KamailioConfig kamailioConfig;
    std::unique_ptr<PeerProcess> kamailio;
    std::unique_ptr<BaresipPeer> baresip;
    std::unique_ptr<RealTimeClient> us;
    std::unique_ptr<test::CallSoundLines> sound;
};

TEST_P(BaresipCall, EachSideHearsTheOthersToneAndOurKeysArrive)
{
    startSound();
    connect();
    EXPECT_EQ(us->client->diagnostics()->codec, GetParam().shown);
    EXPECT_TRUE(us->has(SIPEvent::codecInfo(GetParam().hd)));

    // The sound server takes its time to open the streams; then a second of conversation.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto d = us->client->diagnostics();
        return d && d->packetsSent >= 25 && d->audio.buffersPlayed >= 25;
    }, 10s)) << diagnosticsText();
    std::this_thread::sleep_for(1s);
    const std::string media = diagnosticsText();

    // Keys pressed on our side arrive as telephone events, in order.
    for (char digit : std::string("5#0")) {
        us->client->sendDTMF(digit);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(test::waitUntil([&] {
        const std::string log = baresip->log();
        const auto five = log.find("received event: '5' (end=1)");
        const auto hash = log.find("received event: '#' (end=1)");
        const auto zero = log.find("received event: '0' (end=1)");
        return five != std::string::npos && hash != std::string::npos && zero != std::string::npos && five < hash && hash < zero;
    }, 2s)) << baresip->log();
    us->client->hangUp();
    ASSERT_TRUE(test::waitUntil([&] { return !us->client->diagnostics(); }, 2s));
    sound->stopRecording();
    ASSERT_TRUE(test::waitUntil([&] { return baresip->log().find("session closed") != std::string::npos; }, 5s)) << baresip->log();

    // baresip heard our tone.
    const auto file = baresip->receivedRecording();
    ASSERT_TRUE(file) << baresip->log();
    const auto theirs = BaresipPeer::readWav(*file);
    ASSERT_GT(theirs.samples.size(), std::size_t(theirs.rate)) << media;
    const auto heardByThem = test::loudest(std::span<const std::int16_t>(theirs.samples), static_cast<std::size_t>(theirs.rate / 2));
    EXPECT_GT(test::rms(heardByThem), 0.05) << media;
    EXPECT_GT(test::toneShare(heardByThem, ourTone, theirs.rate), 0.7) << media;

    // We heard theirs.
    const auto ours = sound->speaker();
    ASSERT_GT(ours.size(), 16000u) << media;
    const auto heardByUs = test::loudest(std::span<const std::int16_t>(ours), 8000);
    EXPECT_GT(test::rms(heardByUs), 0.05) << media;
    EXPECT_GT(test::toneShare(heardByUs, theirTone, 16000), 0.7) << media;
}

INSTANTIATE_TEST_SUITE_P(Calls, BaresipCall,
                         testing::Values(Case{"PCMU", "G.711 µ-law (PCMU)", false, true, false},
                                         Case{"PCMU", "G.711 µ-law (PCMU)", false, false, false},
                                         Case{"PCMA", "G.711 A-law (PCMA)", false, true, false},
                                         Case{"PCMA", "G.711 A-law (PCMA)", false, false, false},
                                         Case{"G722/16000/1", "G.722 HD (16 kHz)", true, true, false},
                                         Case{"G722/16000/1", "G.722 HD (16 kHz)", true, false, false},
                                         Case{"PCMU", "G.711 µ-law (PCMU)", false, true, true},
                                         Case{"PCMU", "G.711 µ-law (PCMU)", false, false, true},
                                         Case{"PCMA", "G.711 A-law (PCMA)", false, true, true},
                                         Case{"PCMA", "G.711 A-law (PCMA)", false, false, true},
                                         Case{"G722/16000/1", "G.722 HD (16 kHz)", true, true, true},
                                         Case{"G722/16000/1", "G.722 HD (16 kHz)", true, false, true}),
                         caseName);

} // namespace sip_call_baresip_test
} // namespace rz
