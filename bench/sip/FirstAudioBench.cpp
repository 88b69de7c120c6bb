// How soon the far end is heard once a call is connected: our phone on a private PulseAudio
// (the settings a new user has: echo cancellation, noise suppression and gain control), a
// router scripted here, and a far end that speaks a tone from the moment the 200 OK is out
// (on a thread of its own, every 20 ms). The time runs from the 200 OK (ours when answering,
// the router's when our call is answered) to the tone's first sample in our speaker sink,
// where the server renders it (its monitor, timed where the server has it).
//
// Run: build/bench/sip/bench_sip_first_audio [--rounds N]
#include "RealTimeClient.h"
#include "SIPTestPeer.h"
#include "SoundOnsets.h"
#include "media/codec/G711.h"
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
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using rz::test::SIPTestPeer;

constexpr double listenRate = 16000;
constexpr float detectLevel = 0.05f;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<std::uint8_t> tone()
{
    std::vector<std::int16_t> samples(8000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(12000 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 8000));
    return rz::G711::encode(samples, std::uint8_t(8));
}

// The router's side of one call: its messages to and from our phone.
class Router {
public:
    explicit Router(SIPTestPeer& peer) : peer_(peer) {}

    // The next message from the phone, waiting up to `limit`.
    std::optional<SIPTestPeer::Received> next(std::chrono::milliseconds limit = 3000ms)
    {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            if (auto received = peer_.take())
                return received;
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }
    // The next message whose first line or CSeq holds `what`.
    std::optional<SIPTestPeer::Received> nextWith(const std::string& what, std::chrono::milliseconds limit = 3000ms)
    {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            auto received = next(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
            if (!received)
                return std::nullopt;
            if (received->message.startLine().find(what) != std::string::npos
                || received->message.header("cseq").value_or("").find(what) != std::string::npos)
                return received;
        }
        return std::nullopt;
    }

private:
    SIPTestPeer& peer_;
};

std::string offer(std::uint16_t port)
{
    return "v=0\r\no=peer 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " + std::to_string(port)
         + " RTP/AVP 8 101\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\na=sendrecv\r\n";
}

std::string request(const std::string& method, const std::string& uri, const rz::IPv4Address& router, const std::string& callID,
                    int cseq, const std::string& to, const std::string& body = {})
{
    const std::string at = rz::NetUtil::ipString(router) + ":" + std::to_string(router.port);
    std::string text = method + " " + uri + " SIP/2.0\r\n";
    text += "Via: SIP/2.0/UDP " + at + ";branch=z9hG4bK" + callID + method + std::to_string(cseq) + "\r\n";
    text += "Max-Forwards: 70\r\nFrom: \"Anna\" <sip:0301234567@127.0.0.1>;tag=router1\r\nTo: " + to + "\r\n";
    text += "Call-ID: " + callID + "\r\nCSeq: " + std::to_string(cseq) + " " + method + "\r\n";
    text += "Contact: <sip:0301234567@" + at + ">\r\n";
    if (!body.empty())
        text += "Content-Type: application/sdp\r\n";
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Our phone answers a call; the far end speaks from our 200 OK on.
std::optional<double> answered(rz::test::RealTimeClient& phone, SIPTestPeer& peer, const rz::IPv4Address& client,
                               const rz::bench::SoundOnsets& ear, int round)
{
    Router router(peer);
    rz::test::SpeakingFarEnd far(8, tone());
    const std::string callID = "in" + std::to_string(round);
    const std::string uri = "sip:alice@" + rz::NetUtil::ipString(client) + ":" + std::to_string(client.port);
    peer.send(request("INVITE", uri, peer.address(), callID, 1, "<sip:alice@127.0.0.1>", offer(far.port())), client);
    if (!phone.waitFor([](const auto& events) {
            return std::any_of(events.begin(), events.end(),
                               [](const rz::SIPEvent& e) { return e.as<rz::SIPEvent::IncomingCall>() != nullptr; });
        }, 3000ms))
        return std::nullopt;
    phone.client->answer();
    const auto ok = router.nextWith("SIP/2.0 200");
    if (!ok)
        return std::nullopt;
    const auto answeredAt = Clock::now();
    const auto sdp = rz::SDPInfo::parse(ok->message.body());
    if (!sdp)
        return std::nullopt;
    far.speakTo(std::uint16_t(sdp->port));
    const std::string to = ok->message.header("to").value_or("");
    peer.send(request("ACK", uri, peer.address(), callID, 1, to), client);
    std::this_thread::sleep_for(3000ms);
    const auto heard = ear.firstAfter(answeredAt, 3000ms);
    peer.send(request("BYE", uri, peer.address(), callID, 2, to), client);
    router.nextWith("BYE");
    phone.waitFor([](const auto& events) {
        return std::any_of(events.begin(), events.end(), [](const rz::SIPEvent& e) { return e.as<rz::SIPEvent::CallEnded>() != nullptr; });
    }, 2000ms);
    std::this_thread::sleep_for(300ms);
    if (!heard)
        return std::nullopt;
    return ms(*heard - answeredAt);
}

// Our phone calls; the router answers at once and the far end speaks from its 200 OK on.
std::optional<double> placed(rz::test::RealTimeClient& phone, SIPTestPeer& peer, const rz::bench::SoundOnsets& ear)
{
    Router router(peer);
    rz::test::SpeakingFarEnd far(8, tone());
    phone.client->dial("0301234567");
    const auto invite = router.nextWith("INVITE sip:");
    if (!invite)
        return std::nullopt;
    const auto sdp = rz::SDPInfo::parse(invite->message.body());
    if (!sdp)
        return std::nullopt;
    const std::string contact = "Contact: <sip:0301234567@" + rz::NetUtil::ipString(peer.address()) + ":"
                              + std::to_string(peer.port()) + ">";
    peer.send(SIPTestPeer::response(invite->message, 200, "OK", {contact}, offer(far.port())),
              invite->from);
    const auto answeredAt = Clock::now();
    far.speakTo(std::uint16_t(sdp->port));
    std::this_thread::sleep_for(3000ms);
    const auto heard = ear.firstAfter(answeredAt, 3000ms);
    phone.client->hangUp();
    if (auto bye = router.nextWith("BYE sip:"))
        peer.send(SIPTestPeer::response(bye->message, 200, "OK"), bye->from);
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

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    rz::test::PulseAudioServer::isolateThisProcess();
    rz::test::PulseAudioServer pulse(rz::test::callSoundDevices);
    if (!pulse.running()) {
        std::fprintf(stderr, "PulseAudio does not start\n");
        return 1;
    }
    pulse.setDefaultSink("speakers");
    pulse.setDefaultSource("mic");
    auto sound = std::make_shared<rz::PulseAudioBackend>(rz::PulseAudioBackend::Options{.server = pulse.address()});
    rz::PulseAudioBackend listening(rz::PulseAudioBackend::Options{.server = pulse.address()});
    rz::bench::SoundOnsets ear(listening, "speakers.monitor", listenRate, detectLevel);
    rz::test::RealTimeClient phone(sound);
    SIPTestPeer peer("127.0.0.1");
    rz::SIPConfig config;
    config.username = "alice";
    config.password = "secret";
    config.domain = "127.0.0.1";
    config.port = peer.port();
    phone.client->registerAccount(config);
    Router router(peer);
    const auto registration = router.nextWith("REGISTER");
    if (!registration || !ear.running()) {
        std::fprintf(stderr, "no REGISTER came, or the speaker cannot be heard\n");
        return 1;
    }
    peer.send(SIPTestPeer::response(registration->message, 200, "OK", {"Expires: 300"}), registration->from);
    if (!phone.waitFor(rz::SIPEvent::registration(rz::RegistrationStatus::registered()), 3000ms)) {
        std::fprintf(stderr, "not registered\n");
        return 1;
    }
    const rz::IPv4Address client = registration->from;

    std::printf("First audio after the 200 OK, G.711 A-law, private PulseAudio, %d rounds, target 150 ms\n", rounds);
    std::vector<double> incoming, outgoing;
    for (int round = 0; round < rounds; ++round) {
        const auto in = answered(phone, peer, client, ear, round);
        const auto out = placed(phone, peer, ear);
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
