// Nanoseconds per 20 ms frame for our G.711 and G.722 coders and for spandsp's, on the same
// frames in the same run. Run: build/bench/media/bench_media_codecs
#include "media/codec/G711.h"
#include "media/codec/G722Decoder.h"
#include "media/codec/G722Encoder.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <spandsp.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

// One second of a voice-like signal (harmonics on a gliding pitch, with a syllable envelope).
Samples voice(int rate)
{
    // One second at either rate is exactly 50 frames: 8000 samples make 50 of 160, and 16000 make
    // 50 of 320. The benchmarks index frames 0 to 49 without a bounds check, so this length must
    // stay in step with the frame sizes.
    Samples out(static_cast<std::size_t>(rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double pitch = 120 + 40 * std::sin(2 * std::numbers::pi * 0.8 * t);
        double v = 0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(2 * std::numbers::pi * pitch * h * t) / h;
        v *= std::abs(std::sin(2 * std::numbers::pi * 2.5 * t));
        // The harmonic weights 1, 1/2 ... 1/12 add up to about 3.1, so the value stays below about
        // 12,500 in magnitude and fits a 16-bit sample without clamping. A larger gain or more
        // harmonics needs that sum checked again.
        out[i] = static_cast<std::int16_t>(4000 * v);
    }
    return out;
}

// Also the number of bytes in a 20 ms G.722 frame: at 64 kbit/s each pair of 16 kHz samples
// becomes one byte, so 320 samples give 160 codes.
constexpr std::size_t narrowFrame = 160;
constexpr std::size_t wideFrame = 320;
constexpr std::size_t framesPerSecond = 50;

void ourG711Encode(benchmark::State& state)
{
    const auto pt = static_cast<std::uint8_t>(state.range(0));
    const Samples input = voice(8000);
    std::size_t f = 0;
    for (auto _ : state) {
        // The result is a new object made inside the timed loop, whereas spandsp fills an array
        // owned by the caller. The cost of producing that object is therefore part of our figure.
        auto codes = rz::G711::encode(std::span(input).subspan(f * narrowFrame, narrowFrame), pt);
        benchmark::DoNotOptimize(codes.data());
        // Wraps from 49 to 0, so the last slice ends at 49 * 160 + 160 = 8000, the end of the
        // input.
        f = (f + 1) % framesPerSecond;
    }
}

void ourG711Decode(benchmark::State& state)
{
    const auto pt = static_cast<std::uint8_t>(state.range(0));
    // Encoding happens once before the loop, which leaves only decoding in the measured time.
    const auto codes = rz::G711::encode(voice(8000), pt);
    std::size_t f = 0;
    for (auto _ : state) {
        auto samples = rz::G711::decode(std::span(codes).subspan(f * narrowFrame, narrowFrame), pt);
        benchmark::DoNotOptimize(samples.data());
        f = (f + 1) % framesPerSecond;
    }
}

void spandspG711Encode(benchmark::State& state)
{
    // A null state makes spandsp allocate one, which is released after the loop. Argument 0
    // selects µ-law and any other value A-law, matching the registered 0 and 8.
    g711_state_t* g711 = g711_init(nullptr, state.range(0) == 0 ? G711_ULAW : G711_ALAW);
    const Samples input = voice(8000);
    std::uint8_t out[narrowFrame];
    std::size_t f = 0;
    for (auto _ : state) {
        g711_encode(g711, out, input.data() + f * narrowFrame, narrowFrame);
        benchmark::DoNotOptimize(out);
        f = (f + 1) % framesPerSecond;
    }
    g711_free(g711);
}

void spandspG711Decode(benchmark::State& state)
{
    g711_state_t* g711 = g711_init(nullptr, state.range(0) == 0 ? G711_ULAW : G711_ALAW);
    // The codes come from our encoder here too, so both decoders work on the same bytes.
    const auto codes = rz::G711::encode(voice(8000), static_cast<std::uint8_t>(state.range(0)));
    std::int16_t out[narrowFrame];
    std::size_t f = 0;
    for (auto _ : state) {
        g711_decode(g711, out, codes.data() + f * narrowFrame, narrowFrame);
        benchmark::DoNotOptimize(out);
        f = (f + 1) % framesPerSecond;
    }
    g711_free(g711);
}

void ourG722Encode(benchmark::State& state)
{
    const Samples input = voice(16000);
    // G.722 adapts to the signal and keeps state between frames, so one encoder serves all
    // iterations, as it would in a call. It is not reset when the input wraps round.
    rz::G722Encoder encoder;
    std::size_t f = 0;
    for (auto _ : state) {
        auto codes = encoder.encode(std::span(input).subspan(f * wideFrame, wideFrame));
        benchmark::DoNotOptimize(codes.data());
        f = (f + 1) % framesPerSecond;
    }
}

std::vector<std::uint8_t> wideCodes()
{
    rz::G722Encoder encoder;
    // Encodes the whole second in one call with a fresh encoder: 16000 samples become 8000 bytes,
    // which the decode benchmarks cut into 50 frames of 160.
    return encoder.encode(voice(16000));
}

void ourG722Decode(benchmark::State& state)
{
    const auto codes = wideCodes();
    rz::G722Decoder decoder;
    std::size_t f = 0;
    for (auto _ : state) {
        auto samples = decoder.decode(std::span(codes).subspan(f * narrowFrame, narrowFrame));
        benchmark::DoNotOptimize(samples.data());
        f = (f + 1) % framesPerSecond;
    }
}

void ourG722EncodeDecode(benchmark::State& state)
{
    const Samples input = voice(16000);
    rz::G722Encoder encoder;
    rz::G722Decoder decoder;
    std::size_t f = 0;
    for (auto _ : state) {
        auto codes = encoder.encode(std::span(input).subspan(f * wideFrame, wideFrame));
        // Decodes the frame just encoded, so both adaptive states advance together and an
        // iteration covers the full path from samples to samples.
        auto samples = decoder.decode(codes);
        benchmark::DoNotOptimize(samples.data());
        f = (f + 1) % framesPerSecond;
    }
}

void spandspG722Encode(benchmark::State& state)
{
    const Samples input = voice(16000);
    // With options 0 spandsp takes 16 kHz input and writes one unpacked byte per two samples, so
    // 320 samples fill the 160-byte array exactly.
    g722_encode_state_t* encoder = g722_encode_init(nullptr, 64000, 0);
    std::uint8_t out[narrowFrame];
    std::size_t f = 0;
    for (auto _ : state) {
        g722_encode(encoder, out, input.data() + f * wideFrame, wideFrame);
        benchmark::DoNotOptimize(out);
        f = (f + 1) % framesPerSecond;
    }
    g722_encode_free(encoder);
}

void spandspG722Decode(benchmark::State& state)
{
    const auto codes = wideCodes();
    g722_decode_state_t* decoder = g722_decode_init(nullptr, 64000, 0);
    // Each code byte yields two samples, so 160 bytes need room for 320.
    std::int16_t out[wideFrame];
    std::size_t f = 0;
    for (auto _ : state) {
        g722_decode(decoder, out, codes.data() + f * narrowFrame, narrowFrame);
        benchmark::DoNotOptimize(out);
        f = (f + 1) % framesPerSecond;
    }
    g722_decode_free(decoder);
}

void spandspG722EncodeDecode(benchmark::State& state)
{
    const Samples input = voice(16000);
    g722_encode_state_t* encoder = g722_encode_init(nullptr, 64000, 0);
    g722_decode_state_t* decoder = g722_decode_init(nullptr, 64000, 0);
    std::uint8_t codes[narrowFrame];
    std::int16_t out[wideFrame];
    std::size_t f = 0;
    for (auto _ : state) {
        g722_encode(encoder, codes, input.data() + f * wideFrame, wideFrame);
        g722_decode(decoder, out, codes, narrowFrame);
        benchmark::DoNotOptimize(out);
        f = (f + 1) % framesPerSecond;
    }
    g722_encode_free(encoder);
    g722_decode_free(decoder);
}

} // namespace

// A shared machine disturbs single runs; with --benchmark_repetitions the fastest run is the
// fairest comparison of two coders.
double fastest(const std::vector<double>& runs)
{
    // The list must not be empty, since the end iterator would be dereferenced. The library passes
    // one value per repetition.
    return *std::min_element(runs.begin(), runs.end());
}

// Argument: the RTP payload type (0 µ-law, 8 A-law).
BENCHMARK(ourG711Encode)->Arg(0)->Arg(8)->ComputeStatistics("min", fastest);
// Each coder of ours is registered just before its spandsp counterpart with the same arguments,
// which puts the two results next to each other in the output.
BENCHMARK(spandspG711Encode)->Arg(0)->Arg(8)->ComputeStatistics("min", fastest);
BENCHMARK(ourG711Decode)->Arg(0)->Arg(8)->ComputeStatistics("min", fastest);
BENCHMARK(spandspG711Decode)->Arg(0)->Arg(8)->ComputeStatistics("min", fastest);
BENCHMARK(ourG722Encode)->ComputeStatistics("min", fastest);
BENCHMARK(spandspG722Encode)->ComputeStatistics("min", fastest);
BENCHMARK(ourG722Decode)->ComputeStatistics("min", fastest);
BENCHMARK(spandspG722Decode)->ComputeStatistics("min", fastest);
BENCHMARK(ourG722EncodeDecode)->ComputeStatistics("min", fastest);
BENCHMARK(spandspG722EncodeDecode)->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
