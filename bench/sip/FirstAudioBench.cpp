// How soon the far end is heard once a call is connected: our phone on a private PulseAudio
// whose speaker sat idle before the call
// (the settings a new user has: echo cancellation, noise suppression and gain control), a
// router scripted here, and a far end that speaks a tone from the moment the 200 OK is out
// (on a thread of its own, every 20 ms). The time runs from the 200 OK (ours when answering,
// the router's when our call is answered) to the tone's first sample in our speaker sink,
// when the sink plays it (its monitor, timed by the monitor's latency).
//
// Run: build/bench/sip/bench_sip_first_audio [--rounds N] [--pipewire]
// --pipewire: on a private PipeWire with pipewire-pulse, as Debian 12's desktop has it.
#include "RealTimeClient.h"
#include "SIPTestPeer.h"
#include "ScriptedRouter.h"
#include "SoundOnsets.h"
#include "media/net/NetUtil.h"
#include "platform/audio/PulseAudioBackend.h"
#include "sip/SDPInfo.h"
#include "sip/SIPClient.h"
#include "support/CallSoundLines.h"
#include "support/PulseAudioServer.h"
#include "support/SpeakingFarEnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using rz::bench::ScriptedRouter;
using rz::test::SIPTestPeer;

constexpr double listenRate = 16000;
constexpr float detectLevel = 0.05f;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Our phone answers a call; the far end speaks from our 200 OK on.
std::optional<double> answered(rz::test::RealTimeClient& phone, ScriptedRouter& router, const rz::bench::SoundOnsets& ear,
                               int round)
{
    rz::test::SpeakingFarEnd far(8, ScriptedRouter::tone());
    const std::string callID = "in" + std::to_string(round);
    const auto call = router.callAndAnswer(phone, far.port(), callID);
    if (!call)
        return std::nullopt;
    far.speakTo(call->phonePort);
    std::this_thread::sleep_for(3000ms);
    const auto heard = ear.firstAfter(call->okAt, 3000ms);
    router.hangUp(phone, callID, *call);
    std::this_thread::sleep_for(300ms);
    if (!heard)
        return std::nullopt;
    return ms(*heard - call->okAt);
}

// Our phone calls; the router answers at once and the far end speaks from its 200 OK on.
std::optional<double> placed(rz::test::RealTimeClient& phone, SIPTestPeer& peer, ScriptedRouter& router,
                             const rz::bench::SoundOnsets& ear)
{
    rz::test::SpeakingFarEnd far(8, ScriptedRouter::tone());
    phone.client->dial("0301234567");
    const auto invite = router.nextWith("INVITE sip:");
    if (!invite)
        return std::nullopt;
    const auto sdp = rz::SDPInfo::parse(invite->message.body());
    if (!sdp)
        return std::nullopt;
    const std::string contact = "Contact: <sip:0301234567@" + rz::NetUtil::ipString(peer.address()) + ":"
                              + std::to_string(peer.port()) + ">";
    peer.send(SIPTestPeer::response(invite->message, 200, "OK", {contact}, ScriptedRouter::offer(far.port())),
              invite->from);
    const auto answeredAt = Clock::now();
    far.speakTo(std::uint16_t(sdp->port));
    std::this_thread::sleep_for(3000ms);
    const auto heard = ear.firstAfter(answeredAt, 3000ms);
    const auto ends = rz::bench::count<rz::SIPEvent::CallEnded>(phone.events());
    phone.client->hangUp();
    if (auto bye = router.nextWith("BYE sip:"))
        peer.send(SIPTestPeer::response(bye->message, 200, "OK"), bye->from);
    phone.waitFor([ends](const auto& events) { return rz::bench::count<rz::SIPEvent::CallEnded>(events) > ends; }, 2000ms);
    std::this_thread::sleep_for(300ms);
    if (!heard)
        return std::nullopt;
    return ms(*heard - answeredAt);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One call on a speaker that sat idle. A sink that no stream asks for a short latency renders
// far ahead (a null sink two seconds at a go), as between the ringtone's end and the call's
// start, or before the first call; a sink made just now has done so. The ear records its
// monitor from the start, as a test's recorder would, which cannot undo what was rendered.
template <typename Call>
std::optional<double> onAnIdleSpeaker(const rz::test::PulseAudioServer& pulse, const std::string& sink,
                                      rz::AudioBackend& listening, Call call)
{
    const std::uint32_t module = pulse.loadModule(sink);
    pulse.setDefaultSink("speakers");
    std::optional<double> heard;
    {
        rz::bench::SoundOnsets ear(listening, "speakers.monitor", listenRate, detectLevel);
        if (ear.running())
            heard = call(ear);
    }
    pulse.unloadModule(module);
    return heard;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    auto daemon = rz::test::PulseAudioServer::Daemon::pulseAudio;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::string(argv[i]) == "--pipewire") {
            daemon = rz::test::PulseAudioServer::Daemon::pipeWire;
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--pipewire]\n", argv[0]);
            return 2;
        }
    }
    if (const std::string missing = rz::test::PulseAudioServer::missing(daemon); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 2;
    }
    rz::test::PulseAudioServer::isolateThisProcess();
    // The speaker comes and goes with each call (see onAnIdleSpeaker); the microphone stays.
    std::vector<std::string> devices;
    std::string speakerSink;
    for (const std::string& module : rz::test::callSoundDevices)
        (module.find("sink_name=speakers") != std::string::npos ? speakerSink : devices.emplace_back()) = module;
    rz::test::PulseAudioServer pulse(devices, rz::test::PulseAudioServer::Scheduling::asOnADesktop, daemon);
    if (!pulse.running() || speakerSink.empty()) {
        std::fprintf(stderr, "the sound server does not start:\n%s\n", pulse.log().c_str());
        return 1;
    }
    pulse.setDefaultSource("mic");
    auto sound = std::make_shared<rz::PulseAudioBackend>(rz::PulseAudioBackend::Options{.server = pulse.address()});
    rz::PulseAudioBackend listening(rz::PulseAudioBackend::Options{.server = pulse.address()});
    rz::test::RealTimeClient phone(sound);
    SIPTestPeer peer("127.0.0.1");
    ScriptedRouter router(peer);
    if (!router.registerPhone(phone)) {
        std::fprintf(stderr, "not registered\n");
        return 1;
    }

    std::printf("First audio after the 200 OK on a speaker that sat idle, G.711 A-law, private %s, %d rounds, "
                "target 150 ms\n", rz::test::PulseAudioServer::name(daemon).c_str(), rounds);
    std::vector<double> incoming, outgoing;
    for (int round = 0; round < rounds; ++round) {
        const auto in = onAnIdleSpeaker(pulse, speakerSink, listening,
                                        [&](const rz::bench::SoundOnsets& ear) { return answered(phone, router, ear, round); });
        const auto out = onAnIdleSpeaker(pulse, speakerSink, listening,
                                         [&](const rz::bench::SoundOnsets& ear) { return placed(phone, peer, router, ear); });
        std::printf("  round %d: answered %s, placed %s\n", round + 1, in ? (std::to_string(int(*in)) + " ms").c_str() : "not heard",
                    out ? (std::to_string(int(*out)) + " ms").c_str() : "not heard");
        if (in)
            incoming.push_back(*in);
        if (out)
            outgoing.push_back(*out);
        std::fflush(stdout);
    }
    std::printf("first audio, median: answered %.0f ms, placed %.0f ms\n", median(incoming), median(outgoing));
    return incoming.empty() || outgoing.empty() ? 1 : 0;
}
