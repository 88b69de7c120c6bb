// The time from RingtonePlayer::play() to the ringtone's first buffer written to the sound
// server: for a tone already kept (target: within 30 ms) and for one rendered first (the
// slowest ringtone, "dream"). Starts a private PulseAudio with a null sink for the run.
// Run: build/bench/sounds/bench_sounds_ringtone_start
#include "platform/audio/PulseClipPlayer.h"
#include "sounds/RingtonePlayer.h"
#include "support/PulseAudioServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::unique_ptr<rz::test::PulseAudioServer> pulse;
std::shared_ptr<rz::PulseClipPlayer> clips;
// Written on the server's thread when a clip's first buffer went out.
std::atomic<Clock::rep> firstBuffer{0};

// Waits (running the main thread's events, where renders come back) for the first buffer;
// false after 5 s.
bool waitForFirstBuffer()
{
    const auto deadline = Clock::now() + 5s;
    while (firstBuffer == 0) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void startToFirstBuffer(benchmark::State& state, bool cached)
{
    auto player = std::make_unique<rz::RingtonePlayer>(rz::RingtonePlayer::Environment{.clips = clips});
    if (cached) {
        player->play(rz::Ringtone::dream, 1.0f, true, false);
        waitForFirstBuffer();
        player->stop();
    }
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            player = std::make_unique<rz::RingtonePlayer>(rz::RingtonePlayer::Environment{.clips = clips});
            state.ResumeTiming();
        }
        firstBuffer = 0;
        const auto start = Clock::now();
        player->play(rz::Ringtone::dream, 1.0f, true, false);
        if (!waitForFirstBuffer()) {
            state.SkipWithError("no buffer was written");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(firstBuffer.load()) - start.time_since_epoch()).count());
        player->stop();
    }
}

} // namespace

int main(int argc, char** argv)
{
    rz::test::PulseAudioServer::isolateThisProcess();
    QCoreApplication app(argc, argv);
    pulse = std::make_unique<rz::test::PulseAudioServer>(
        std::vector<std::string>{"module-null-sink sink_name=speakers"});
    if (!pulse->running()) {
        std::fprintf(stderr, "PulseAudio does not start:\n%s\n", pulse->log().c_str());
        return 1;
    }
    clips = std::make_shared<rz::PulseClipPlayer>(rz::PulseClipPlayer::Options{
        .server = pulse->address(),
        .onFirstBuffer = [](rz::ClipPlayer::ClipId) { firstBuffer = Clock::now().time_since_epoch().count(); }});
    benchmark::RegisterBenchmark("playToFirstBuffer/cached", startToFirstBuffer, true)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
    benchmark::RegisterBenchmark("playToFirstBuffer/uncached", startToFirstBuffer, false)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    clips.reset();
    pulse.reset();
    return 0;
}
