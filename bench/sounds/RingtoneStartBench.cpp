// The time from RingtonePlayer::play() to the ringtone's first buffer written to the sound
// server: for a tone already kept (target: within 30 ms) and for one rendered first (the
// slowest ringtone, "dream"). Starts a private PulseAudio with a null sink for the run.
// Run: build/bench/sounds/bench_sounds_ringtone_start
#include "ClipServerRig.h"
#include "sounds/RingtonePlayer.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using rz::bench::Clock;
using namespace std::chrono_literals;

std::unique_ptr<rz::bench::ClipServerRig> rig;

void startToFirstBuffer(benchmark::State& state, bool cached)
{
    auto player = std::make_unique<rz::RingtonePlayer>(rz::RingtonePlayer::Environment{.clips = rig->clips});
    if (cached) {
        player->play(rz::Ringtone::dream, 1.0f, true, false);
        rig->waitForFirstBuffer(5s);
        player->stop();
    }
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            player = std::make_unique<rz::RingtonePlayer>(rz::RingtonePlayer::Environment{.clips = rig->clips});
            state.ResumeTiming();
        }
        rig->forgetFirstBuffer();
        const auto start = Clock::now();
        player->play(rz::Ringtone::dream, 1.0f, true, false);
        const auto firstBuffer = rig->waitForFirstBuffer(5s);
        if (!firstBuffer) {
            state.SkipWithError("no buffer was written");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*firstBuffer - start).count());
        player->stop();
    }
}

} // namespace

int main(int argc, char** argv)
{
    rz::test::PulseAudioServer::isolateThisProcess();
    QCoreApplication app(argc, argv);
    rig = std::make_unique<rz::bench::ClipServerRig>();
    if (!rig->clips)
        return 1;
    benchmark::RegisterBenchmark("playToFirstBuffer/cached", startToFirstBuffer, true)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
    benchmark::RegisterBenchmark("playToFirstBuffer/uncached", startToFirstBuffer, false)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig.reset();
    return 0;
}
