// Measures the audio engine's delays with a click sent round a loop: the engine plays into the
// sink "loop", and a source made from that sink's monitor is the engine's own microphone, so
// each click played through play() comes back through onFrame. Two plain record streams time
// the click on the way: one on the sink's monitor (when the server had played it) and one on
// the engine's microphone source (when a program reading the source directly gets it).
// Printed: play() to the sink's monitor (our queue and playback stream, the server's buffer),
// source to onFrame (what the engine adds on the microphone side: the capture queue, rate
// conversion, processing and waiting for a whole 20 ms frame) and the whole round. Times are
// arrival times in this process; the click's place within a block is accounted for.
//
// Starts a private PulseAudio for the run (nothing of the machine's own sound is touched).
// Its null sink is a software device, so absolute figures differ from a sound card's; the
// engine's own share is what to compare. The capture chain is measured: the voice-processing
// chain would cancel the click, which is exactly its echo.
// Run: build/bench/media/bench_media_audio_latency [clicks]
#include "media/audio/AudioIO.h"
#include "media/audio/PlainCapture.h"
#include "platform/audio/PulseAudioBackend.h"
#include "support/PulseAudioServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr float threshold = 0.25f;

// When the click's first loud sample arrived: the block's arrival, less the time the samples
// after it took to come in (they would have been delivered that much later).
std::optional<Clock::time_point> clickTime(const float* samples, std::size_t count, double rate,
                                           Clock::time_point arrival)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::abs(samples[i]) > threshold) {
            const auto after = std::chrono::nanoseconds(std::int64_t(double(count - i - 1) * 1e9 / rate));
            return arrival - after;
        }
    return std::nullopt;
}

struct Figures {
    std::vector<double> values;
    void print(const char* name) const
    {
        if (values.empty()) {
            std::printf("%-28s  no clicks measured\n", name);
            return;
        }
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double q) { return sorted[std::size_t(q * double(sorted.size() - 1) + 0.5)]; };
        std::printf("%-28s  min %6.1f  median %6.1f  p90 %6.1f  max %6.1f ms  (%zu clicks)\n", name, sorted.front(),
                    at(0.5), at(0.9), sorted.back(), sorted.size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    rz::test::PulseAudioServer::isolateThisProcess();
    rz::test::PulseAudioServer pulse({"module-null-sink sink_name=loop sink_properties=device.description=Schleife",
                                      "module-remap-source source_name=loopmic master=loop.monitor "
                                      "source_properties=device.description=Schleifenmikrofon"});
    if (!pulse.running()) {
        std::fprintf(stderr, "PulseAudio does not start:\n%s\n", pulse.log().c_str());
        return 1;
    }
    pulse.setDefaultSink("loop");
    pulse.setDefaultSource("loopmic");
    auto backend = std::make_shared<rz::PulseAudioBackend>(rz::PulseAudioBackend::Options{.server = pulse.address()});

    std::mutex mutex;
    std::optional<Clock::time_point> sent, atMonitor, atSource, atFrame;

    // Plain record streams on the sink's monitor and on the engine's microphone source.
    auto recorder = [&](std::optional<Clock::time_point>& slot) {
        return [&mutex, &sent, &slot](rz::CaptureBuffer buffer) {
            const auto now = Clock::now();
            const auto heard =
                clickTime(reinterpret_cast<const float*>(buffer.data.data()), buffer.frames, buffer.sampleRate, now);
            std::lock_guard guard(mutex);
            if (heard && sent && !slot)
                slot = heard;
        };
    };
    std::string error;
    auto monitor = backend->openCapture("loop.monitor", {8000, 1}, recorder(atMonitor), nullptr, error);
    auto source = backend->openCapture("loopmic", {8000, 1}, recorder(atSource), nullptr, error);
    if (!monitor || !source) {
        std::fprintf(stderr, "Cannot record: %s\n", error.c_str());
        return 1;
    }

    auto audio = rz::AudioIO::create(rz::AudioIO::Environment{rz::realQueues(), backend});
    audio->setSettings(rz::test::plainCapture());
    audio->setOnFrame([&](rz::AudioIO::Frame frame) {
        const auto now = Clock::now();
        std::vector<float> samples(frame.size());
        std::transform(frame.begin(), frame.end(), samples.begin(), [](std::int16_t s) { return s / 32768.0f; });
        const auto heard = clickTime(samples.data(), samples.size(), 8000, now);
        std::lock_guard guard(mutex);
        if (heard && sent && !atFrame)
            atFrame = heard;
    });
    audio->start();
    for (int i = 0; i < 100 && audio->stats().outputDevice == "–"; ++i)
        std::this_thread::sleep_for(20ms);
    if (!audio->stats().captureRunning || audio->stats().outputDevice == "–") {
        std::fprintf(stderr, "The engine does not run: %s\n", audio->stats().lastError.value_or("").c_str());
        return 1;
    }

    // A call's playout: a frame every 20 ms, silence but for a click now and then.
    Figures output, input, round;
    const rz::AudioIO::Frame silence = rz::AudioFrame::silence(8000);
    rz::AudioIO::Frame click = rz::AudioFrame::silence(8000);
    for (int i = 0; i < 8; ++i)
        click[i] = 26000;
    auto next = Clock::now();
    auto tick = [&](const rz::AudioIO::Frame& frame) {
        next += 20ms;
        std::this_thread::sleep_until(next);
        audio->play(frame);
    };
    // A null sink that sat idle takes a new stream's first data only after a while (the engine
    // rebuilds such a stalled output): warm up until frames flow.
    for (int inARow = 0, played = 0, k = 0; inARow < 10 && k < 500; ++k) {
        tick(silence);
        const int now = audio->stats().buffersPlayed;
        inARow = now > played ? inARow + 1 : 0;
        played = now;
    }
    const auto warm = audio->stats();
    for (int n = 0; n < clicks; ++n) {
        for (int k = 0; k < 25; ++k) // half a second of silence between clicks
            tick(silence);
        next += 20ms;
        std::this_thread::sleep_until(next);
        {
            std::lock_guard guard(mutex);
            sent = Clock::now();
            atMonitor.reset();
            atSource.reset();
            atFrame.reset();
        }
        audio->play(click);
        for (int k = 0; k < 25; ++k) { // the playout goes on while the click comes round
            tick(silence);
            std::lock_guard guard(mutex);
            if (atMonitor && atSource && atFrame)
                break;
        }
        std::lock_guard guard(mutex);
        if (atMonitor && atSource && atFrame) {
            auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
            output.values.push_back(ms(*atMonitor - *sent));
            input.values.push_back(ms(*atFrame - *atSource));
            round.values.push_back(ms(*atFrame - *sent));
        }
        sent.reset();
    }
    audio->stop();
    monitor->stop();
    source->stop();
    std::printf("Audio engine delays through a loop on PulseAudio (capture chain, 8 kHz):\n");
    output.print("play() to the sink's monitor");
    input.print("source to onFrame");
    round.print("whole round");
    const auto stats = audio->stats();
    std::printf("after warming up: frames played %d, dropped %d, output rebuilds %d\n",
                stats.buffersPlayed - warm.buffersPlayed, stats.buffersDropped - warm.buffersDropped,
                stats.outputRestarts - warm.outputRestarts);
    return 0;
}
