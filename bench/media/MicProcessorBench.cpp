// Cost of the microphone path per 20 ms frame: the processor alone with the plans a call
// can get, and the rate conversion from a 48 kHz device in front of it.
#include "media/audio/MicProcessor.h"
#include "media/resample/SampleRateConverter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Speech-like test signal: a few partials with a slow level change, plus a little noise.
std::vector<float> voice(double rate, std::size_t count)
{
    // The signal depends on `rate` and `count` alone: the noise starts from a fixed seed, so two
    // runs measure the same samples.
    std::vector<float> out(count);
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Swings between 0 and 0.4 three times a second. The two partials reach at most 1.5
        // together, so the sum stays below about 0.6 and never clips.
        const double level = 0.2 * (1 + std::sin(2 * std::numbers::pi * 3 * t));
        // A linear congruential step that relies on unsigned wrap-around at 2^32. Divided by 2^32
        // and centred, it adds at most 0.001 either way.
        noise = noise * 1664525u + 1013904223u;
        out[i] = static_cast<float>(level * (std::sin(2 * std::numbers::pi * 220 * t) + 0.5 * std::sin(2 * std::numbers::pi * 660 * t))
                                    + 0.002 * (static_cast<double>(noise) / 4294967296.0 - 0.5));
    }
    return out;
}

rz::AudioProcessingPlan ownProcessing()
{
    rz::AudioProcessingPlan plan;
    plan.echoDucking = true;
    plan.noise = rz::NoiseSuppression::medium;
    plan.agc = true;
    plan.highPass = true;
    return plan;
}

void micProcessorFrame(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    // 20 ms of samples: 160 at 8000 Hz, 320 at 16000 Hz.
    const auto frame = static_cast<std::size_t>(rate / 50);
    const auto signal = voice(rate, frame * 50);
    rz::MicProcessor processor;
    processor.sampleRate = rate;
    const auto plan = ownProcessing();
    std::size_t at = 0;
    for (auto _ : state) {
        auto result = processor.process(std::span(signal).subspan(at, frame), plan, 1.5f, 0.05f);
        benchmark::DoNotOptimize(result.samples.data());
        // The signal is exactly 50 frames long, so the offset returns to 0 after the last one
        // (7840 + 160 = 8000 at 8 kHz) and subspan never reaches past the end.
        at = (at + frame) % signal.size();
    }
    state.SetLabel(std::to_string(frame) + " samples per frame");
}
BENCHMARK(micProcessorFrame)->Arg(8000)->Arg(16000);

void conversionAndProcessingFrame(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto signal = voice(48000, 960 * 50);
    rz::SampleRateConverter converter(48000, rate);
    rz::MicProcessor processor;
    // The processor sees the converter's output, so it gets the target rate and not the device's
    // 48000.
    processor.sampleRate = rate;
    const auto plan = ownProcessing();
    std::size_t at = 0;
    for (auto _ : state) {
        // 960 samples are 20 ms at 48 kHz; the signal holds 50 such blocks.
        auto converted = converter.process(std::span(signal).subspan(at, 960));
        auto result = processor.process(converted, plan, 1.0f, 0.0f);
        benchmark::DoNotOptimize(result.samples.data());
        at = (at + 960) % signal.size();
    }
}
BENCHMARK(conversionAndProcessingFrame)->Arg(8000)->Arg(16000);

} // namespace

BENCHMARK_MAIN();
