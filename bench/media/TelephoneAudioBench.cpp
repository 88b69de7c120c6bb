// Telephone audio: converting a user's file (two minutes of 44.1 kHz stereo, as from a CD)
// and the frame players' work per 20 ms tick.
// Run: build/bench/media/bench_media_telephone_audio
#include "media/sound/AnnouncementPlayer.h"
#include "media/sound/LoopPlayer.h"
#include "media/sound/TelephoneAudio.h"
#include "media/sound/VoiceRecorder.h"
#include "platform/engine/PrivateTempFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A 16-bit stereo 44.1 kHz WAV file with a tone in each channel, written to `file`.
void writeCDQualityFile(const std::filesystem::path& file, int seconds)
{
    const std::uint32_t frames = 44100u * std::uint32_t(seconds);
    const std::uint32_t dataBytes = frames * 4;
    std::ofstream out(file, std::ios::binary);
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(char(value >> (8 * i)));
    };
    out.write("RIFF", 4);
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        double t = double(i) / 44100;
        put(std::uint16_t(std::int16_t(12000 * std::sin(2 * std::numbers::pi * 440 * t))), 2);
        put(std::uint16_t(std::int16_t(9000 * std::sin(2 * std::numbers::pi * 660 * t))), 2);
    }
}

void convertTwoMinutes(benchmark::State& state)
{
    // The program's own private folder, never a name others can foresee in a shared one; the
    // process ID keeps two runs at once apart.
    std::optional<std::filesystem::path> folder = rz::PrivateTempFolder::shared();
    if (!folder) {
        state.SkipWithError("no private temporary folder");
        return;
    }
    std::filesystem::path file = *folder / ("bench-cd-" + std::to_string(::getpid()) + ".wav");
    writeCDQualityFile(file, 120);
    for (auto _ : state)
        benchmark::DoNotOptimize(rz::TelephoneAudio::telephoneSamples(file));
    std::filesystem::remove(file);
}
BENCHMARK(convertTwoMinutes)->Unit(benchmark::kMillisecond);

void announcementFrame(benchmark::State& state)
{
    rz::AnnouncementPlan plan;
    plan.samples = rz::TelephoneAudio::builtInHoldMelody();
    plan.action = rz::AnnouncementAction::ringThrough;
    rz::AnnouncementPlayer player(plan);
    for (auto _ : state)
        benchmark::DoNotOptimize(player.nextFrame());
}
BENCHMARK(announcementFrame);

void loopFrame(benchmark::State& state)
{
    rz::LoopPlayer loop(rz::TelephoneAudio::builtInHoldMelody(), 1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(loop.nextFrame());
}
BENCHMARK(loopFrame);

void recorderAppendWideband(benchmark::State& state)
{
    const rz::AudioFrame frame{16000, std::vector<std::int16_t>(320, 1234)};
    for (auto _ : state) {
        state.PauseTiming();
        rz::VoiceRecorder recorder(60);
        state.ResumeTiming();
        for (int i = 0; i < 3000; ++i)  // one minute of a G.722 call
            recorder.append(frame);
        benchmark::DoNotOptimize(recorder.takeSamples());
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(recorderAppendWideband)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
