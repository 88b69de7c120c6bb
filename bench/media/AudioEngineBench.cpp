// CPU time the audio engine spends on one second of call audio: 50 received frames played and
// a second of microphone in 10 ms blocks turned into 50 frames, with and without echo
// cancellation. The in-memory sound server and virtual time keep the sound card and the
// clock out of the measurement; everything runs on the benchmark's thread.
//
// - CaptureChain: a 48 kHz microphone, rate conversion and the engine's own processing with
//   echo damping, noise gate, gain control and high-pass (what runs without echo cancellation).
// - VoiceProcessing: the echo canceller with noise suppression and gain control between the
//   played frames and the microphone at the call's rate.
#include "media/audio/AudioSignals.h"
#include "media/audio/AudioIO.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/engine/VirtualTime.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

void callSecond(benchmark::State& state, bool voiceProcessing)
{
    const bool wideband = state.range(0) != 0;
    auto time = rz::VirtualTime::create();
    auto sound = rz::FakeAudioBackend::withDevices(rz::FakeAudioBackend::Options{false});
    auto audio = rz::AudioIO::create(rz::AudioIO::Environment{time, sound});
    rz::AudioSettings settings;
    if (!voiceProcessing) {
        settings.processingMode = rz::ProcessingMode::manual;
        settings.echoMode = rz::EchoMode::ducking;
        settings.noiseSuppression = rz::NoiseSuppression::medium;
    }
    std::size_t frames = 0;
    audio->setOnFrame([&](rz::AudioIO::Frame) { ++frames; });
    audio->setSettings(settings);
    audio->setWideband(wideband);
    audio->start();
    time->advance(600ms);
    if (audio->stats().voiceProcessing != voiceProcessing) {
        state.SkipWithError("wrong chain");
        return;
    }

    const double chainRate = wideband ? 16000 : 8000;
    const double micRate = voiceProcessing ? chainRate : 48000;
    const std::size_t frame = wideband ? 320 : 160;
    const auto far = rz::test::speechLike(chainRate, 1.0, 1);
    const auto near = rz::test::speechLike(micRate, 1.0, 2);
    const std::size_t micBlock = std::size_t(micRate / 100);
    std::vector<rz::AudioIO::Frame> received;
    for (std::size_t at = 0; at + frame <= far.size(); at += frame) {
        rz::AudioIO::Frame f{int(chainRate), std::vector<std::int16_t>(frame)};
        for (std::size_t i = 0; i < frame; ++i)
            f[i] = std::int16_t(far[at + i] * 32767);
        received.push_back(std::move(f));
    }

    for (auto _ : state) {
        for (std::size_t block = 0; block < 100; ++block) {
            if (block % 2 == 0)
                audio->play(received[block / 2]);
            sound->render(frame / 2);
            sound->feedMicrophone(std::span(near).subspan(block * micBlock, micBlock), micRate);
            time->advance(10ms);
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames) / double(state.iterations()));
    audio->stop();
    time->runDue();
}

void CaptureChain(benchmark::State& state)
{
    callSecond(state, false);
}

void VoiceProcessing(benchmark::State& state)
{
    callSecond(state, true);
}

} // namespace

BENCHMARK(CaptureChain)->ArgName("wideband")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(VoiceProcessing)->ArgName("wideband")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
