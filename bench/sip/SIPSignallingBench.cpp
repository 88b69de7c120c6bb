// What the SIP engine spends on signalling: one registration with a digest challenge, and
// calls placed and taken from dialling to the final 200 OK to BYE, against a router scripted
// in this program on 127.0.0.1. The client runs in virtual time, so timers never fire on
// their own and every microsecond measured is message handling (and the loopback socket).
// Items per second are registrations or calls per second.
#include "SIPClientHarness.h"
#include "SIPTestPeer.h"
#include "media/net/NetUtil.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

using rz::SIPMessage;
using rz::test::SIPClientHarness;
using rz::test::SIPTestPeer;
using Received = SIPTestPeer::Received;

const std::string challenge = "WWW-Authenticate: Digest realm=\"fritz.box\", nonce=\"4f1c2a\", qop=\"auth\", opaque=\"x\"";

// A client and the router it talks to.
struct Line {
    SIPClientHarness h;
    SIPTestPeer router{"127.0.0.1"};
    rz::IPv4Address client;

    Received next()
    {
        auto received = h.receive(router);
        if (!received)
            throw std::runtime_error("the client sent nothing");
        client = received->from;
        return *received;
    }
    void deliver(const std::string& text)
    {
        // The harness sees a message taken in by the log growing; the log keeps only 300.
        h.client->setLogEntries({});
        if (!h.deliver(router, text, client))
            throw std::runtime_error("the client did not take in a message");
    }
    void answer(const Received& request, int code, const std::string& reason, const std::vector<std::string>& lines = {},
                const std::string& body = {})
    {
        deliver(SIPTestPeer::response(request.message, code, reason, lines, body));
    }
    void registerOnce()
    {
        h.client->registerAccount(SIPClientHarness::account(router));
        const Received first = next();
        answer(first, 401, "Unauthorized", {challenge});
        const Received second = next();
        // Granted for years: no refresh comes between the iterations.
        answer(second, 200, "OK", {"Expires: 100000000"});
        if (h.lastRegistration() != rz::RegistrationStatus::registered())
            throw std::runtime_error("not registered");
        h.events.clear();
    }
    // Between iterations, untimed: the clock runs past every timer a round left (cancelled
    // ones included), so none piles up in the virtual clock as it never would in real time.
    void settle(benchmark::State& state)
    {
        state.PauseTiming();
        h.advance(std::chrono::seconds(40));
        state.ResumeTiming();
    }
    std::string sdp() const
    {
        return "v=0\r\no=peer 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio 40000 RTP/AVP 8 0 101\r\n"
               "a=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:101 telephone-event/8000\r\na=sendrecv\r\n";
    }
    // A request from the router, with the Via branch made from its Call-ID, method and CSeq.
    std::string request(const std::string& method, const std::string& callID, int cseq, const std::vector<std::string>& lines,
                        const std::string& body = {}) const
    {
        const std::string router_ = rz::NetUtil::ipString(router.address()) + ":" + std::to_string(router.port());
        std::string text = method + " sip:alice@" + rz::NetUtil::ipString(client) + ":" + std::to_string(client.port) + " SIP/2.0\r\n";
        text += "Via: SIP/2.0/UDP " + router_ + ";branch=z9hG4bK" + method + callID + std::to_string(cseq) + "\r\nMax-Forwards: 70\r\n";
        text += "From: \"Anna\" <sip:0301234567@fritz.box>;tag=caller1\r\n";
        for (const std::string& line : lines)
            text += line + "\r\n";
        text += "Call-ID: " + callID + "\r\nCSeq: " + std::to_string(cseq) + " " + method + "\r\n";
        text += "Contact: <sip:0301234567@" + router_ + ">\r\n";
        if (!body.empty())
            text += "Content-Type: application/sdp\r\n";
        return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
};

void registration(benchmark::State& state)
{
    Line line;
    for (auto _ : state) {
        line.registerOnce();
        line.settle(state);
    }
    state.SetItemsProcessed(state.iterations());
}

void outgoingCall(benchmark::State& state)
{
    Line line;
    line.registerOnce();
    for (auto _ : state) {
        line.h.client->dial("0301234567");
        const Received invite = line.next();
        line.answer(invite, 100, "Trying");
        line.answer(invite, 180, "Ringing");
        line.answer(invite, 200, "OK", {"Contact: <sip:0301234567@127.0.0.1:" + std::to_string(line.router.port()) + ">"}, line.sdp());
        line.next(); // ACK
        line.h.client->hangUp();
        const Received bye = line.next();
        line.answer(bye, 200, "OK");
        line.h.events.clear();
        line.settle(state);
    }
    state.SetItemsProcessed(state.iterations());
}

void incomingCall(benchmark::State& state)
{
    Line line;
    line.registerOnce();
    int number = 0;
    for (auto _ : state) {
        const std::string callID = "in" + std::to_string(++number) + "@fritz.box";
        line.deliver(line.request("INVITE", callID, 1, {"To: <sip:alice@127.0.0.1>"}, line.sdp()));
        line.next(); // 100 Trying
        line.next(); // 180 Ringing
        line.h.client->answer();
        const Received ok = line.next();
        line.deliver(line.request("ACK", callID, 1, {"To: " + ok.message.header("to").value_or("")}));
        line.deliver(line.request("BYE", callID, 2, {"To: " + ok.message.header("to").value_or("")}));
        line.next(); // 200 OK to the BYE
        line.h.events.clear();
        line.settle(state);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(registration)->Unit(benchmark::kMicrosecond);
BENCHMARK(outgoingCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(incomingCall)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
