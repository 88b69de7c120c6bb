// How fast the computer rings: from an INVITE arriving at the SIP client's socket to the
// controller showing the call as ringing and the ringtone's first buffer written to the
// sound server. The controller runs as in the application (the Qt main thread, the real SIP
// client on its own queue, the ringtone warmed at start) against a router scripted on
// 127.0.0.1 and a private PulseAudio with a null sink. Target: at most 100 ms.
// Run: build/bench/calls/bench_calls
#include "ControllerBenchRig.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace rz;
using namespace rz::bench;
using namespace std::chrono_literals;

void IncomingCallRings(benchmark::State& state)
{
    const std::unique_ptr<Rig> registered = registeredRig(state);
    if (!registered)
        return;
    Rig& rig = *registered;
    // Let the warming render of the ringtone finish, as it has long before the first call.
    runUntil([] { return false; }, 1500ms);
    int n = 0;
    for (auto _ : state) {
        rig.firstBuffer.store(0);
        const auto sent = Clock::now();
        rig.router.send(rig.invite(++n), rig.client);
        const bool rang = runUntil([&] {
            return rig.phone->state().kind() == PhoneCallState::Kind::ringing && rig.firstBuffer.load() != 0;
        });
        const auto first = Clock::time_point(Clock::duration(rig.firstBuffer.load()));
        if (!rang) {
            state.SkipWithError("the call did not ring");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::max(first, Clock::now()) - sent).count());
        rig.endCall();
    }
}
BENCHMARK(IncomingCallRings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
