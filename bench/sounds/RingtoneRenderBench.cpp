// How long each ringtone takes to render, on one core (the player renders one at a time on a
// background thread). Target: the slowest within 150 ms.
#include "sounds/RingtoneSynth.h"
#include "store/records/RawEnum.h"

#include <benchmark/benchmark.h>

namespace {

void render(benchmark::State& state, rz::Ringtone tone)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rz::RingtoneSynth::wavData(tone));
}

} // namespace

int main(int argc, char** argv)
{
    for (rz::Ringtone tone : rz::allCases<rz::Ringtone>()) {
        if (tone == rz::Ringtone::system)
            continue;
        benchmark::RegisterBenchmark(("render/" + rz::rawValue(tone).toStdString()).c_str(), render, tone)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
