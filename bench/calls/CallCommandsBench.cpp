// How fast the user's two call commands reach the router: from dial() to the INVITE at the
// router's socket (target: at most 20 ms), and from answer() on a ringing call to the 200 OK
// at the router's socket (target: at most 50 ms). The controller runs as in the application,
// with its call engine on a private PulseAudio, so the answer includes starting the engine
// when the client does so before it answers.
// Run: build/bench/calls/bench_calls --benchmark_filter='Dial|Answer'
#include "ControllerBenchRig.h"

#include <benchmark/benchmark.h>

namespace call_commands_bench {

using namespace rz;
using namespace rz::bench;
using namespace std::chrono_literals;

// The next message at the router that `wanted` accepts; others are taken and dropped.
std::optional<test::SIPTestPeer::Received> nextAtRouter(Rig& rig, const std::function<bool(const SIPMessage&)>& wanted,
                                                        std::chrono::milliseconds limit = 5s)
{
    std::optional<test::SIPTestPeer::Received> found;
    runUntil(
        [&] {
            while (!found && rig.router.poll()) {
                auto message = rig.router.take();
                if (message && wanted(message->message))
                    found = std::move(message);
            }
            return found.has_value();
        },
        limit);
    return found;
}

bool isRequest(const SIPMessage& message, const char* method)
{
    return message.method() == method;
}

bool isResponse(const SIPMessage& message, int code, const char* method)
{
    const auto cseq = message.header("CSeq");
    return message.statusCode() == code && cseq && cseq->find(method) != std::string::npos;
}

bool idle(Rig& rig)
{
    return runUntil([&] { return rig.phone->state() == PhoneCallState::idle(); });
}

void DialSendsInvite(benchmark::State& state)
{
    const std::unique_ptr<Rig> registered = registeredRig(state);
    if (!registered)
        return;
    Rig& rig = *registered;
    runUntil([] { return false; }, 500ms);
    for (auto _ : state) {
        const auto start = Clock::now();
        rig.phone->dial(QStringLiteral("0301234567"));
        auto invite = nextAtRouter(rig, [](const SIPMessage& m) { return isRequest(m, "INVITE"); });
        const auto arrived = Clock::now();
        if (!invite) {
            state.SkipWithError("no INVITE reached the router");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(arrived - start).count());
        // The line is busy: the client acknowledges and the call ends.
        rig.router.respond(invite->message, 486, "Busy Here", {}, invite->from);
        if (!idle(rig)) {
            state.SkipWithError("the refused call did not end");
            break;
        }
    }
}
BENCHMARK(DialSendsInvite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void AnswerSendsOK(benchmark::State& state)
{
    const std::unique_ptr<Rig> registered = registeredRig(state);
    if (!registered)
        return;
    Rig& rig = *registered;
    runUntil([] { return false; }, 1500ms);
    int n = 0;
    for (auto _ : state) {
        rig.router.send(rig.invite(++n), rig.client);
        if (!runUntil([&] { return rig.phone->state().kind() == PhoneCallState::Kind::ringing; })) {
            state.SkipWithError("the call did not ring");
            break;
        }
        const auto start = Clock::now();
        rig.phone->answer();
        auto ok = nextAtRouter(rig, [](const SIPMessage& m) { return isResponse(m, 200, "INVITE"); });
        const auto arrived = Clock::now();
        if (!ok) {
            state.SkipWithError("no 200 OK reached the router");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(arrived - start).count());

        // The router acknowledges, the user hangs up, the router confirms the BYE.
        const std::string host = NetUtil::ipString(rig.router.address()) + ":" + std::to_string(rig.router.port());
        rig.router.send("ACK sip:620@" + NetUtil::ipString(rig.client) + ":" + std::to_string(rig.client.port) + " SIP/2.0\r\n"
                            "Via: SIP/2.0/UDP " + host + ";branch=z9hG4bKbenchack" + std::to_string(n) + "\r\n"
                            "From: " + ok->message.header("From").value_or("") + "\r\n"
                            "To: " + ok->message.header("To").value_or("") + "\r\n"
                            "Call-ID: " + ok->message.header("Call-ID").value_or("") + "\r\n"
                            "CSeq: 1 ACK\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n",
                        rig.client);
        runUntil([] { return false; }, 20ms);
        rig.phone->hangUp();
        auto bye = nextAtRouter(rig, [](const SIPMessage& m) { return isRequest(m, "BYE"); });
        if (bye)
            rig.router.respond(bye->message, 200, "OK", {}, bye->from);
        if (!bye || !idle(rig)) {
            state.SkipWithError("the answered call did not end");
            break;
        }
    }
}
BENCHMARK(AnswerSendsOK)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace call_commands_bench
