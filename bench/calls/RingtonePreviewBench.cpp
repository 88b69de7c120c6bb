// The ringtone page's row tap: from PhoneController::selectRingtone (what a tap on a row
// calls) to the tone's first buffer written to the sound server, for a tone already rendered
// once (target: at most 30 ms). The controller runs as in the application on a private
// PulseAudio with a null sink; the line stays unregistered, since a preview needs none.
// Run: build/bench/calls/bench_calls --benchmark_filter=RingtoneRowTap
#include "ControllerBenchRig.h"

#include <benchmark/benchmark.h>

namespace ringtone_preview_bench {

using namespace rz;
using namespace rz::bench;
using namespace std::chrono_literals;

void RingtoneRowTapToFirstBuffer(benchmark::State& state)
{
    if (!pulseIsolated) {
        state.SkipWithError("PulseAudio could not be isolated");
        return;
    }
    Rig rig;
    if (!rig.pulse.running()) {
        state.SkipWithError("no sound server");
        return;
    }
    // The tone is in the cache from an earlier preview, as after the page's first tap.
    const Ringtone tone = Ringtone::dream;
    rig.phone->selectRingtone(tone);
    if (!runUntil([&] { return rig.firstBuffer.load() != 0; }, 10s)) {
        state.SkipWithError("the first preview wrote no buffer");
        return;
    }
    rig.phone->stopPreview();
    for (auto _ : state) {
        rig.firstBuffer.store(0);
        const auto tapped = Clock::now();
        rig.phone->selectRingtone(tone);
        if (!runUntil([&] { return rig.firstBuffer.load() != 0; })) {
            state.SkipWithError("no buffer was written");
            break;
        }
        const auto first = Clock::time_point(Clock::duration(rig.firstBuffer.load()));
        state.SetIterationTime(std::chrono::duration<double>(first - tapped).count());
        rig.phone->stopPreview();
    }
    state.counters["target_ms"] = 30;
}
BENCHMARK(RingtoneRowTapToFirstBuffer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace ringtone_preview_bench
